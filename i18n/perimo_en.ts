<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>perimo::ColourScanCommand</name>
    <message>
        <source>先に画像を選んでください</source>
        <translation>Please choose an image first</translation>
    </message>
    <message>
        <source>中止されました</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>点が50000を超えたのでやめました</source>
        <translation>Stopped: more than 50000 points</translation>
    </message>
    <message>
        <source>スキャン終了　出力してください</source>
        <translation>Scan finished. Please export the points.</translation>
    </message>
    <message>
        <source>エラー発生(1-3)</source>
        <translation>Error (1-3)</translation>
    </message>
</context>
<context>
    <name>perimo::ExportCommands</name>
    <message>
        <source>CSVファイル(*.csv)|*.csv</source>
        <translation>CSV files(*.csv)|*.csv</translation>
    </message>
    <message>
        <source>エラー発生(1-2)</source>
        <translation>Error (1-2)</translation>
    </message>
    <message>
        <source>エラー発生(1-4)　点がありませんでした。</source>
        <translation>Error (1-4): there were no points.</translation>
    </message>
    <message>
        <source>エラー発生(1-7)</source>
        <translation>Error (1-7)</translation>
    </message>
    <message>
        <source>エラー発生(1-8)</source>
        <translation>Error (1-8)</translation>
    </message>
</context>
<context>
    <name>perimo::Form1</name>
    <message>
        <source>ペリモ</source>
        <translation>Perimo</translation>
    </message>
    <message>
        <source>画像ファイル</source>
        <translation>Image file</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>スキャン開始！</source>
        <translation>Start scan!</translation>
    </message>
    <message>
        <source>出力</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>平均化→出力</source>
        <translation>Average→Export</translation>
    </message>
    <message>
        <source>平均化→座標変換→出力</source>
        <translation>Average→Axes→Export</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>開く(&amp;O)...</source>
        <translation>&amp;Open...</translation>
    </message>
    <message>
        <source>結果を出力(&amp;S)</source>
        <translation>&amp;Save results</translation>
    </message>
    <message>
        <source>出力...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>平均化→出力...</source>
        <translation>Average→Export...</translation>
    </message>
    <message>
        <source>平均化→座標変換→出力...</source>
        <translation>Average→Axes→Export...</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>設定(&amp;O)...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>基準点で変換(&amp;A)...</source>
        <translation>&amp;Convert by reference points...</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>一致を表示(&amp;M)</source>
        <translation>Show &amp;matches</translation>
    </message>
    <message>
        <source>結果を表示(&amp;R)</source>
        <translation>Show &amp;result</translation>
    </message>
    <message>
        <source>クリックで色を取る(&amp;P)</source>
        <translation>Click &amp;picks a colour</translation>
    </message>
    <message>
        <source>ドラッグでスキャン範囲(&amp;A)</source>
        <translation>Drag sets the scan &amp;area</translation>
    </message>
    <message>
        <source>ドラッグで除外範囲(&amp;E)</source>
        <translation>Drag sets an &amp;exclusion</translation>
    </message>
    <message>
        <source>範囲と除外を消す(&amp;C)</source>
        <translation>&amp;Clear area and exclusions</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;V)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>エラー発生(1-5)</source>
        <translation>Error (1-5)</translation>
    </message>
    <message>
        <source>PM.ini に言語を保存できませんでした</source>
        <translation>Could not store the language in PM.ini</translation>
    </message>
</context>
<context>
    <name>perimo::Form2</name>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>この色！</source>
        <translation>Use it!</translation>
    </message>
    <message>
        <source>エラー発生(2-1)</source>
        <translation>Error (2-1)</translation>
    </message>
    <message>
        <source>PM.ini に色を保存できませんでした</source>
        <translation>Could not store the colour in PM.ini</translation>
    </message>
    <message>
        <source>一致画素
%1
一致列
%2
複数の列
%3</source>
        <translation>Matches
%1
Columns
%2
Split
%3</translation>
    </message>
    <message>
        <source>一致する画素の数、一致のある列の数、一致が二か所以上に分かれている列の数</source>
        <translation>Matching pixels, columns with a match, and columns whose matches are split in two or more places</translation>
    </message>
    <message>
        <source>計算中…</source>
        <translation>Counting…</translation>
    </message>
</context>
<context>
    <name>perimo::Form3</name>
    <message>
        <source>設定</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>±</source>
        <translation>±</translation>
    </message>
    <message>
        <source>スキャン密度</source>
        <translation>Scan density</translation>
    </message>
    <message>
        <source>低</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>並</source>
        <translation>Mid</translation>
    </message>
    <message>
        <source>高</source>
        <translation>High</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>値を入力してください</source>
        <translation>Please enter the values</translation>
    </message>
    <message>
        <source>エラー発生(3-1)</source>
        <translation>Error (3-1)</translation>
    </message>
</context>
<context>
    <name>perimo::Form4</name>
    <message>
        <source>スキャン中</source>
        <translation>Scanning</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>perimo::Form5</name>
    <message>
        <source>おめでと～～</source>
        <translation>Congratulations!</translation>
    </message>
    <message>
        <source>祝！！　777777</source>
        <translation>Hooray!! 777777</translation>
    </message>
</context>
<context>
    <name>perimo::Form6</name>
    <message>
        <source>座標変換</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>x_min =</source>
        <translation>x_min =</translation>
    </message>
    <message>
        <source>x_max =</source>
        <translation>x_max =</translation>
    </message>
    <message>
        <source>y_min　=</source>
        <translation>y_min =</translation>
    </message>
    <message>
        <source>y_max =</source>
        <translation>y_max =</translation>
    </message>
    <message>
        <source>変換</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>値を入力してください</source>
        <translation>Please enter the values</translation>
    </message>
    <message>
        <source>エラー発生(6-1)</source>
        <translation>Error (6-1)</translation>
    </message>
    <message>
        <source>エラー発生(6-2)</source>
        <translation>Error (6-2)</translation>
    </message>
    <message>
        <source>エラー発生(6-4)　点がありませんでした</source>
        <translation>Error (6-4): there were no points</translation>
    </message>
    <message>
        <source>エラー発生(6-5)</source>
        <translation>Error (6-5)</translation>
    </message>
    <message>
        <source>エラー発生(6-6)</source>
        <translation>Error (6-6)</translation>
    </message>
</context>
<context>
    <name>perimo::ImageIntake</name>
    <message>
        <source>画像ファイル(*.bmp;*.JPG;*.GIF)|*.bmp;*.JPG;*.GIF</source>
        <translation>Image files(*.bmp;*.JPG;*.GIF)|*.bmp;*.JPG;*.GIF</translation>
    </message>
    <message>
        <source>エラー発生(1-1)</source>
        <translation>Error (1-1)</translation>
    </message>
    <message>
        <source>エラー発生(1-6)</source>
        <translation>Error (1-6)</translation>
    </message>
    <message>
        <source>エラー発生(1-9)</source>
        <translation>Error (1-9)</translation>
    </message>
    <message>
        <source>エラー発生(1-10)</source>
        <translation>Error (1-10)</translation>
    </message>
    <message>
        <source>エラー発生(1-11)</source>
        <translation>Error (1-11)</translation>
    </message>
    <message>
        <source>この形式には対応していません。</source>
        <translation>This format is not supported.</translation>
    </message>
</context>
<context>
    <name>perimo::QtPrompts</name>
    <message>
        <source>ペリモ</source>
        <translation>Perimo</translation>
    </message>
    <message>
        <source>フォルダーが見つかりません:
%1</source>
        <translation>Folder not found:
%1</translation>
    </message>
</context>
<context>
    <name>perimo::ReferenceDialog</name>
    <message>
        <source>基準点で変換</source>
        <translation>Convert by reference points</translation>
    </message>
    <message>
        <source>%1 を置く</source>
        <translation>Place %1</translation>
    </message>
    <message>
        <source>未配置</source>
        <translation>not placed</translation>
    </message>
    <message>
        <source>%1 の値</source>
        <translation>Value of %1</translation>
    </message>
    <message>
        <source>x 軸は対数 (log10)</source>
        <translation>x axis is logarithmic (log10)</translation>
    </message>
    <message>
        <source>y 軸は対数 (log10)</source>
        <translation>y axis is logarithmic (log10)</translation>
    </message>
    <message>
        <source>変換</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>点ごとに変換</source>
        <translation>Convert each point</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>1 画素あたり  x: %1  y: %2</source>
        <translation>Per pixel  x: %1  y: %2</translation>
    </message>
    <message>
        <source>1 画素あたり: 基準点と値がそろうと表示します</source>
        <translation>Per pixel: shown once the points and values are complete</translation>
    </message>
    <message>
        <source>X1, X2 を x 軸の上に、Y1, Y2 を y 軸の上に置き、それぞれの値を入力してください</source>
        <translation>Place X1 and X2 on the x axis and Y1 and Y2 on the y axis, then enter their values</translation>
    </message>
    <message>
        <source>プレビューで %1 の位置をクリックしてください（ドラッグ、矢印キーで 1 画素ずつ動かせます）</source>
        <translation>Click where %1 goes in the preview (drag it, or move it a pixel at a time with the arrow keys)</translation>
    </message>
    <message>
        <source>先に画像を開いてください</source>
        <translation>Please open an image first</translation>
    </message>
    <message>
        <source>%1 を置いてください</source>
        <translation>Please place %1</translation>
    </message>
    <message>
        <source>%1 の値を入力してください</source>
        <translation>Please enter the value of %1</translation>
    </message>
    <message>
        <source>%1 の値が数ではありません</source>
        <translation>The value of %1 is not a number</translation>
    </message>
    <message>
        <source>対数の軸の値は 0 より大きくしてください（%1）</source>
        <translation>Values on a logarithmic axis must be greater than 0 (%1)</translation>
    </message>
    <message>
        <source>%1 と %2 が同じ位置です</source>
        <translation>%1 and %2 are at the same place</translation>
    </message>
    <message>
        <source>%1 と %2 の値が同じです</source>
        <translation>%1 and %2 have the same value</translation>
    </message>
    <message>
        <source>x 軸と y 軸が平行です。基準点を置き直してください</source>
        <translation>The x and y axes are parallel. Please place the reference points again</translation>
    </message>
    <message>
        <source>%1 の値が大きすぎます</source>
        <translation>The value of %1 is too large</translation>
    </message>
    <message>
        <source>保存された基準点は %1×%2 の画像のもので、この画像（%3×%4）には合いません。基準点を置き直してください</source>
        <translation>The stored reference points belong to a %1×%2 image and do not fit this image (%3×%4). Please place them again</translation>
    </message>
    <message>
        <source>基準点を置いた画像（%1×%2）とこの画像（%3×%4）は大きさが違います。基準点を置き直してください</source>
        <translation>The image the points were placed on (%1×%2) and this image (%3×%4) differ in size. Please place them again</translation>
    </message>
    <message>
        <source>PM.ini に基準点を保存できませんでした</source>
        <translation>Could not store the reference points in PM.ini</translation>
    </message>
    <message>
        <source>temp.te_ に点がありません</source>
        <translation>temp.te_ holds no points</translation>
    </message>
    <message>
        <source>temp.te_ の点を平均できません</source>
        <translation>The points of temp.te_ cannot be averaged</translation>
    </message>
    <message>
        <source>temp.te_ の点が読めません</source>
        <translation>The points of temp.te_ cannot be read</translation>
    </message>
    <message>
        <source>変換した値が大きすぎて書けません</source>
        <translation>A converted value is too large to write</translation>
    </message>
    <message>
        <source>%1 に書き込めませんでした</source>
        <translation>Could not write %1</translation>
    </message>
    <message>
        <source>基準点で変換できませんでした</source>
        <translation>Could not convert by the reference points</translation>
    </message>
</context>
<context>
    <name>perimo::frmAbout</name>
    <message>
        <source>ペリモ</source>
        <translation>Perimo</translation>
    </message>
    <message>
        <source>%1のﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ %1.%2.%3</source>
        <translation>Version %1.%2.%3</translation>
    </message>
    <message>
        <source>2004.1.17                    By ペリモ開発チーム</source>
        <translation>2004.1.17                    By the Perimo team</translation>
    </message>
    <message>
        <source>E-mail            perimo@example.org</source>
        <translation>E-mail            perimo@example.org</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>設定と点のファイルの場所: %1</source>
        <translation>Settings and points are kept in: %1</translation>
    </message>
</context>
</TS>
