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
        <source>スキャン終了&#x3000;出力してください</source>
        <translation>Scan finished. Please export the points.</translation>
    </message>
    <message>
        <source>エラー発生(1-3)</source>
        <translation>Error (1-3)</translation>
    </message>
    <message>
        <source>ほかの窓のスキャンが点ファイル %1 を書いています</source>
        <translation>A scan in another window is writing the point file %1</translation>
    </message>
    <message>
        <source>50000点で止まりました（%1 / %2 画素の列まで、%3 %）。低、スキャン範囲、perimo-cli の --trace、表示 → 点の上限なし で先まで読めます</source>
        <translation>Stopped at 50000 points (up to column %1 of %2, %3 %). Low density, a scan area, perimo-cli&apos;s --trace or View → No point limit read further</translation>
    </message>
</context>
<context>
    <name>perimo::CommandLine</name>
    <message>
        <source>ペリモ: グラフの画像から曲線の座標を読み取ります。
設定と点のファイル (PM.ini, temp.te_) の場所: %1</source>
        <translation>Perimo reads the coordinates of a curve from a picture of a graph.
Folder of the settings and point files (PM.ini, temp.te_): %1</translation>
    </message>
    <message>
        <source>%1 --help で使い方を表示します。</source>
        <translation>%1 --help shows how to use it.</translation>
    </message>
    <message>
        <source>引数は取りません: %1</source>
        <translation>takes no arguments: %1</translation>
    </message>
    <message>
        <source>Qt のオプション:</source>
        <translation>Qt options:</translation>
    </message>
    <message>
        <source>ペリモ: ディスプレイが見つかりません。デスクトップの中で起動するか、xvfb-run -a %1 で起動してください (xvfb-run は Debian の xvfb と xauth にあります: root なら apt-get install xvfb xauth、ほかのユーザーなら sudo apt-get install xvfb xauth)。</source>
        <translation>Perimo: no display found. Start it in a desktop session, or with xvfb-run -a %1 (xvfb-run is in Debian's xvfb and xauth: as root apt-get install xvfb xauth, as another user sudo apt-get install xvfb xauth).</translation>
    </message>
</context>
<context>
    <name>perimo::ExportCommands</name>
    <message>
        <source>スキャンが途中で失敗したため、点ファイル %1 には途中までの点しかありません。このまま出力しますか？</source>
        <translation>The scan failed part way, so the point file %1 holds only the points up to there. Export them anyway?</translation>
    </message>
    <message>
        <source>%1「%2」</source>
        <translation>%1 (“%2”)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>CSVファイル(*.csv)|*.csv</source>
        <translation>CSV files(*.csv)|*.csv</translation>
    </message>
    <message>
        <source>エラー発生(1-2)</source>
        <translation>Error (1-2)</translation>
    </message>
    <message>
        <source>エラー発生(1-4)&#x3000;点がありませんでした。</source>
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
    <message>
        <source>開いている画像 %1 は上書きできません。別の名前を選んでください</source>
        <translation>The open picture %1 cannot be overwritten. Choose another name</translation>
    </message>
    <message>
        <source>読み取った画像 %1 は上書きできません。別の名前を選んでください</source>
        <translation>The picture read, %1, cannot be overwritten. Choose another name</translation>
    </message>
    <message>
        <source>開いているプロジェクト %1 は上書きできません。別の名前を選んでください</source>
        <translation>The open project %1 cannot be overwritten. Choose another name</translation>
    </message>
</context>
<context>
    <name>perimo::Form1</name>
    <message>
        <source>プロジェクトを開く(&amp;P)...</source>
        <translation>Open &amp;Project...</translation>
    </message>
    <message>
        <source>プロジェクトを保存(&amp;V)...</source>
        <translation>Sa&amp;ve Project...</translation>
    </message>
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
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>除外を消す(&amp;D)</source>
        <translation>&amp;Delete exclusion</translation>
    </message>
    <message>
        <source>トレースを出力(&amp;T)...</source>
        <translation>Export the &amp;trace...</translation>
    </message>
    <message>
        <source>点の上限なし(&amp;N)</source>
        <translation>&amp;No point limit</translation>
    </message>
    <message>
        <source>マーカーを出力(&amp;M)...</source>
        <translation>Export &amp;markers...</translation>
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
        <source>一致する画素の数、一致のある列の数、一致が二か所以上に分かれている列の数</source>
        <translation>Matching pixels, columns with a match, and columns whose matches are split in two or more places</translation>
    </message>
    <message>
        <source>計算中…</source>
        <translation>Counting…</translation>
    </message>
    <message>
        <source>一致画素: %1  一致列: %2  複数の列: %3</source>
        <translation>Matching pixels: %1  Columns: %2  Split columns: %3</translation>
    </message>
    <message>
        <source>許容範囲 ±%1 (自動)</source>
        <translation>Tolerance ±%1 (auto)</translation>
    </message>
    <message>
        <source>色差 ΔE %1 (自動)</source>
        <translation>ΔE %1 (auto)</translation>
    </message>
    <message>
        <source>複数の列: 一致が上下に二か所以上に分かれている列。曲線が交わる所や、文字・目盛りまで一致している所です</source>
        <translation>Split columns: columns whose matches lie in two or more separate runs, where curves cross or labels and ticks match too</translation>
    </message>
    <message>
        <source>色を取る</source>
        <translation>Pick colour</translation>
    </message>
    <message>
        <source>スキャン範囲</source>
        <translation>Scan area</translation>
    </message>
    <message>
        <source>除外範囲</source>
        <translation>Exclusion</translation>
    </message>
    <message>
        <source>%1 を置く</source>
        <translation>Place %1</translation>
    </message>
    <message>
        <source>クリックで色を取ります</source>
        <translation>Click to pick a colour</translation>
    </message>
    <message>
        <source>ドラッグでスキャン範囲を囲みます（Esc で色を取るに戻ります）</source>
        <translation>Drag to draw the scan area (Esc goes back to picking colours)</translation>
    </message>
    <message>
        <source>ドラッグで除外範囲を囲みます。クリックで選んだ除外は Del で消せます（Esc で色を取るに戻ります）</source>
        <translation>Drag to draw an exclusion; Del deletes the one selected by a click (Esc goes back to picking colours)</translation>
    </message>
    <message>
        <source>クリックで %1 を置きます（Esc でやめます）</source>
        <translation>Click to place %1 (Esc stops)</translation>
    </message>
    <message>
        <source>画素 (%1, %2)</source>
        <translation>pixel (%1, %2)</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>曲線に追加</source>
        <translation>Add curve</translation>
    </message>
    <message>
        <source>曲線 (%1)</source>
        <translation>Curves (%1)</translation>
    </message>
    <message>
        <source>%1  ±%2</source>
        <translation>%1  ±%2</translation>
    </message>
    <message>
        <source>%1 (この色！)  ±%2</source>
        <translation>%1 (Use it!)  ±%2</translation>
    </message>
    <message>
        <source>曲線 %1</source>
        <translation>Curve %1</translation>
    </message>
    <message>
        <source>名前を変更</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>チェックを外すと、一致を表示・結果を表示・トレースを出力に含めません</source>
        <translation>Unchecked, the curve is left out of Show matches, Show result and Export trace</translation>
    </message>
    <message>
        <source>この色はもう曲線 %1 にあります</source>
        <translation>This colour is curve %1 already</translation>
    </message>
    <message>
        <source>最後の曲線を消す</source>
        <translation>Remove the last curve</translation>
    </message>
    <message>
        <source>曲線に追加できません。色を取り、設定で許容範囲を決めてください</source>
        <translation>Cannot add the curve: pick a colour and set the tolerance in Options</translation>
    </message>
    <message>
        <source>この色はもう曲線 %1「%2」にあります</source>
        <translation>This colour is curve %1 (“%2”) already</translation>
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
    <message>
        <source>色差で比べる(&amp;L)</source>
        <translation>&amp;Match by ΔE</translation>
    </message>
    <message>
        <source>R,G,B ごとの範囲ではなく、L*a*b* の色差 ΔE 1976 で比べます。± には色差を1つ入れます</source>
        <translation>Compares colours by their L*a*b* difference ΔE 1976 instead of a range per R, G and B; ± holds the one ΔE</translation>
    </message>
    <message>
        <source>自動(&amp;A)</source>
        <translation>&amp;Auto</translation>
    </message>
    <message>
        <source>開いている画像で、この色を背景やほかの色と分けられる一番広い許容範囲を探して保存します</source>
        <translation>Finds and stores the widest tolerance that keeps this colour apart from the background and the other colours of the open picture</translation>
    </message>
    <message>
        <source>許容範囲を探す画像がありません。画像を開いてください</source>
        <translation>There is no picture to find the tolerance in. Open a picture</translation>
    </message>
    <message>
        <source>許容範囲を決められません (%1)</source>
        <translation>Cannot find a tolerance (%1)</translation>
    </message>
    <message>
        <source>PM.ini に許容範囲を保存できませんでした</source>
        <translation>Could not store the tolerance in PM.ini</translation>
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
    <message>
        <source>トレース中</source>
        <translation>Tracing</translation>
    </message>
    <message>
        <source>マーカー検索中</source>
        <translation>Finding markers</translation>
    </message>
    <message>
        <source>軸を検出中</source>
        <translation>Finding axes</translation>
    </message>
    <message>
        <source>スキャンの最中です。スキャンが終わってから選び直してください</source>
        <translation>A scan is running. Choose this again once it has ended</translation>
    </message>
</context>
<context>
    <name>perimo::Form5</name>
    <message>
        <source>おめでと～～</source>
        <translation>Congratulations!</translation>
    </message>
    <message>
        <source>祝！！&#x3000;777777</source>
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
        <source>y_min&#x3000;=</source>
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
        <source>エラー発生(6-4)&#x3000;点がありませんでした</source>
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
        <source>画像 %1 は途中で切れています。このまま使いますか？</source>
        <translation>The picture %1 is cut short. Use it as it is?</translation>
    </message>
    <message>
        <source>画像 %1 は壊れています。このまま使いますか？</source>
        <translation>The picture %1 is damaged. Use it as it is?</translation>
    </message>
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
        <source>はい</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>いいえ</source>
        <translation>No</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存しない</source>
        <translation>Don&apos;t Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>フォルダーが見つかりません:
%1</source>
        <translation>Folder not found:
%1</translation>
    </message>
    <message>
        <source>フォルダー %1 の名前は UTF-8 ではないため、このダイアログでは開けません。別のフォルダーを選んでください</source>
        <translation>The name of the folder %1 is not UTF-8, so this dialog cannot open it. Choose another folder</translation>
    </message>
    <message>
        <source>画像(*.bmp;*.gif;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png</source>
        <translation>Pictures(*.bmp;*.gif;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png</translation>
    </message>
    <message>
        <source>すべてのファイル(*)|*</source>
        <translation>All files(*)|*</translation>
    </message>
</context>
<context>
    <name>perimo::ReferenceDialog</name>
    <message>
        <source>中止されました</source>
        <translation>Stopped</translation>
    </message>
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
    <message>
        <source>x: %1  y: %2</source>
        <translation>x: %1  y: %2</translation>
    </message>
    <message>
        <source>軸を自動検出</source>
        <translation>Find axes</translation>
    </message>
    <message>
        <source>軸を自動検出しました (ずれ %1 画素)。点と値を確かめ、違っていれば動かすか直してください</source>
        <translation>Axes found (off by %1 pixels). Check the points and values; move or correct any that are wrong</translation>
    </message>
    <message>
        <source>軸を自動検出できませんでした (%1)</source>
        <translation>The axes could not be found (%1)</translation>
    </message>
    <message>
        <source>トレースを出力</source>
        <translation>Trace</translation>
    </message>
</context>
<context>
    <name>perimo::cli</name>
    <message>
        <source>プロジェクトファイルの設定で読み取る。画像を指定しなければプロジェクトの画像。コマンドラインの値が優先。</source>
        <translation>Digitise with the settings of a project file; its own picture when none is named. Values on the command line win.</translation>
    </message>
    <message>
        <source>コマンドラインの設定を、一つの画像のプロジェクトファイルとして書く。</source>
        <translation>Write the settings of the command line as a project file for its one picture.</translation>
    </message>
    <message>
        <source>プロジェクト %1</source>
        <translation>project %1</translation>
    </message>
    <message>
        <source>--project と --settings は一緒に使えません</source>
        <translation>--project and --settings cannot be used together</translation>
    </message>
    <message>
        <source>--save-project にはファイル名を指定してください (プロジェクトの画像はそのフォルダーからの名前で記すので、標準出力 - には書けません)</source>
        <translation>--save-project needs a file name (the project names its picture from its own folder, so it cannot go to standard output -)</translation>
    </message>
    <message>
        <source>--save-project には画像を一つだけ指定してください</source>
        <translation>Please name exactly one picture with --save-project</translation>
    </message>
    <message>
        <source>プロジェクト %1 を保存できません</source>
        <translation>Cannot save project %1</translation>
    </message>
    <message>
        <source>%1: 画像 %2 はプロジェクトを保存したときと内容が違います</source>
        <translation>%1: picture %2 is not the one the project was saved with</translation>
    </message>
    <message>
        <source>%1: プロジェクトの画像 %2 がありません</source>
        <translation>%1: the project's picture %2 is missing</translation>
    </message>
    <message>
        <source>%1: 画像 %2 の内容はプロジェクトに記録がないため、保存したときと同じか確かめられません</source>
        <translation>%1: the project holds no record of picture %2's content, so it cannot be checked against the one saved</translation>
    </message>
    <message>
        <source>設定ファイル %1 の基準点では変換できません: %2</source>
        <translation>The reference points of settings file %1 cannot convert: %2</translation>
    </message>
    <message>
        <source>プロジェクト %1 の基準点では変換できません: %2</source>
        <translation>The reference points of the project %1 cannot convert: %2</translation>
    </message>
    <message>
        <source>プロジェクト %1 に曲線がありません。目標の色を --colour、--pick か --curve で指定してください</source>
        <translation>The project %1 holds no curve. Please give the target colour with --colour, --pick or --curve</translation>
    </message>
    <message>
        <source>プロジェクト %1 の %2 は 0 から 255 までにしてください: %3</source>
        <translation>%2 of the project %1 must be from 0 to 255: %3</translation>
    </message>
    <message>
        <source>プロジェクト %1 の %2 は 0 以上にしてください: %3</source>
        <translation>%2 of the project %1 must be 0 or more: %3</translation>
    </message>
    <message>
        <source>座標変換できません (設定ファイルの基準点は %1×%2 の画像のもので、この画像は %3×%4 です)</source>
        <translation>Cannot convert (the settings file's reference points belong to a %1×%2 picture; this one is %3×%4)</translation>
    </message>
    <message>
        <source>使い方: perimo-cli [オプション] 画像...</source>
        <translation>Usage: perimo-cli [options] IMAGE...</translation>
    </message>
    <message>
        <source>グラフの画像から、目標の色に合う点を読み取ります。ペリモの窓と同じ規則で、同じ出力を書きます。</source>
        <translation>Reads the points that match the target colour from pictures of graphs. Same rules and same outputs as Perimo&apos;s windows.</translation>
    </message>
    <message>
        <source>画像</source>
        <translation>IMAGE</translation>
    </message>
    <message>
        <source>画像...</source>
        <translation>IMAGE...</translation>
    </message>
    <message>
        <source>読み取る画像 (BMP, GIF, JPEG, PNG)。</source>
        <translation>The pictures to read (BMP, GIF, JPEG, PNG).</translation>
    </message>
    <message>
        <source>目標の色 (0-255 の赤,緑,青)。</source>
        <translation>The target colour (red,green,blue from 0 to 255).</translation>
    </message>
    <message>
        <source>各画像の、左上から数えた画素 X,Y の色を目標にする。</source>
        <translation>Take the target colour from pixel X,Y of each picture, counted from the top left.</translation>
    </message>
    <message>
        <source>許容範囲: 3成分に同じ T、または TR,TG,TB。auto は各画像の色から決める。</source>
        <translation>Tolerance: T for all three components, or TR,TG,TB; auto finds it from each picture&apos;s colours.</translation>
    </message>
    <message>
        <source>設定ファイル (PM.ini) から Red … Blue_Range、X_MIN … Y_MAX と基準点 [AXES] を読む。コマンドラインの値が優先。</source>
        <translation>Read Red … Blue_Range, X_MIN … Y_MAX and the reference points [AXES] from a settings file (PM.ini). Values on the command line win.</translation>
    </message>
    <message>
        <source>走査の密度: low (低), normal (並), high (高)。既定は normal。</source>
        <translation>Scan density: low (低), normal (並), high (高). Default normal.</translation>
    </message>
    <message>
        <source>画面の dpi (twips/画素 = 1440/dpi)。既定は 96、つまり 15 twips/画素。</source>
        <translation>Screen dpi (twips per pixel = 1440/dpi). Default 96, i.e. 15 twips per pixel.</translation>
    </message>
    <message>
        <source>走査範囲: 画素 X0,Y0 から X1,Y1 まで (両端を含む)。</source>
        <translation>Scan area: pixels X0,Y0 to X1,Y1 (both ends included).</translation>
    </message>
    <message>
        <source>除外範囲 X0,Y0,X1,Y1 (画素、両端を含む)。繰り返し可。</source>
        <translation>Excluded area X0,Y0,X1,Y1 (pixels, both ends included). May be repeated.</translation>
    </message>
    <message>
        <source>点ファイル temp.te_ と同じバイトを書く。- は標準出力。</source>
        <translation>Write the same bytes as the point file temp.te_. - is standard output.</translation>
    </message>
    <message>
        <source>平均化した表を書く (平均化→出力と同じ)。</source>
        <translation>Write the averaged table (as Average→Export).</translation>
    </message>
    <message>
        <source>平均化し --range で座標変換した表を書く (平均化→座標変換→出力と同じ)。</source>
        <translation>Write the averaged table converted with --range (as Average→Axes→Export).</translation>
    </message>
    <message>
        <source>座標変換の x_min,x_max,y_min,y_max。</source>
        <translation>x_min,x_max,y_min,y_max of the conversion.</translation>
    </message>
    <message>
        <source>--range の代わりに基準点で変換: 軸上の4点 X1,X2,Y1,Y2 の画素位置と値を C,R=値 で順に、コンマで区切る。</source>
        <translation>Instead of --range, convert on reference points: the pixel position and value of the four axis points X1,X2,Y1,Y2 in order, each as C,R=value, separated by commas.</translation>
    </message>
    <message>
        <source>--axes の対数軸: x、y または xy。</source>
        <translation>Logarithmic axes of --axes: x, y or xy.</translation>
    </message>
    <message>
        <source>同時に読み取る画像の数。既定はすべてのコア。出力は --jobs 1 と同じ。</source>
        <translation>Number of pictures read at once. Default all cores. Outputs are the same as with --jobs 1.</translation>
    </message>
    <message>
        <source>画像ごとに JSON オブジェクトを1行、標準出力に書く。</source>
        <translation>Write one JSON object per picture, one per line, to standard output.</translation>
    </message>
    <message>
        <source>進み具合と報告を出さない (失敗は出す)。</source>
        <translation>Show no progress and no reports (failures are still shown).</translation>
    </message>
    <message>
        <source>この説明を出す。</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>版を出す。</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>途中で切れた画像も読み取る (欠けた部分は読み込みが埋めた色のまま)。</source>
        <translation>Digitise pictures cut short too (their missing part as the decoder filled it).</translation>
    </message>
    <message>
        <source>50000点の上限をなくす (点の数はメモリだけが限る)。</source>
        <translation>Lift the limit of 50000 points (the number of points is then bounded only by memory).</translation>
    </message>
    <message>
        <source>出力のファイル名の {name} は画像の拡張子を除いた名前、{n} は画像の番号 (1から) になります。</source>
        <translation>In output file names, {name} becomes the picture&apos;s name without its extension and {n} the picture&apos;s number (from 1).</translation>
    </message>
    <message>
        <source>終了状態: 0 すべて読み取れた、1 読み取れなかった画像がある、2 使い方の誤り。</source>
        <translation>Exit status: 0 every picture was read, 1 some picture could not be read, 2 usage error.</translation>
    </message>
    <message>
        <source>画像を指定してください</source>
        <translation>Please name at least one picture</translation>
    </message>
    <message>
        <source>知らないオプションです: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>--colour と --pick は一緒に使えません</source>
        <translation>--colour and --pick cannot be used together</translation>
    </message>
    <message>
        <source>目標の色を --colour、--pick か --settings で指定してください</source>
        <translation>Please give the target colour with --colour, --pick or --settings</translation>
    </message>
    <message>
        <source>許容範囲を --tolerance か --settings で指定してください</source>
        <translation>Please give the tolerance with --tolerance or --settings</translation>
    </message>
    <message>
        <source>%1 には %2 個の値をコンマで区切って指定してください: %3</source>
        <translation>%1 takes %2 values separated by commas: %3</translation>
    </message>
    <message>
        <source>%1 には 1 個か 3 個の値をコンマで区切って指定してください: %2</source>
        <translation>%1 takes one or three values separated by commas: %2</translation>
    </message>
    <message>
        <source>--colour の各成分は 0 から 255 までにしてください: %1</source>
        <translation>Each component of --colour must be from 0 to 255: %1</translation>
    </message>
    <message>
        <source>%1 の値が数値ではありません: %2</source>
        <translation>The value of %1 is not a number: %2</translation>
    </message>
    <message>
        <source>%1 には 0 以上の整数を指定してください: %2</source>
        <translation>%1 takes a whole number of 0 or more: %2</translation>
    </message>
    <message>
        <source>--jobs には 1 以上の整数を指定してください: %1</source>
        <translation>--jobs takes a whole number of 1 or more: %1</translation>
    </message>
    <message>
        <source>%1 が数値ではありません (%2)</source>
        <translation>%1 is not a number (%2)</translation>
    </message>
    <message>
        <source>設定ファイル %1</source>
        <translation>settings file %1</translation>
    </message>
    <message>
        <source>コマンドライン</source>
        <translation>command line</translation>
    </message>
    <message>
        <source>設定ファイルを読めません: %1</source>
        <translation>Cannot read the settings file: %1</translation>
    </message>
    <message>
        <source>--density には low、normal か high を指定してください: %1</source>
        <translation>--density takes low, normal or high: %1</translation>
    </message>
    <message>
        <source>--dpi には正の数を指定してください: %1</source>
        <translation>--dpi takes a positive number: %1</translation>
    </message>
    <message>
        <source>--dpi %1 は使える範囲 (%2 から %3 まで) の外です</source>
        <translation>--dpi %1 is outside the range that can be used (%2 to %3)</translation>
    </message>
    <message>
        <source>プロジェクト %1 の twipsPerPixel %2 は使える範囲 (%3 から %4 まで) の外です</source>
        <translation>The twipsPerPixel %2 of project %1 is outside the range that can be used (%3 to %4)</translation>
    </message>
    <message>
        <source>%1 の範囲は X0 ≤ X1、Y0 ≤ Y1 で指定してください: %2</source>
        <translation>The %1 area must have X0 ≤ X1 and Y0 ≤ Y1: %2</translation>
    </message>
    <message>
        <source>出力を --raw、--averaged、--converted、--trace、--markers、--save-project か --json で指定してください</source>
        <translation>Please name an output with --raw, --averaged, --converted, --trace, --markers, --save-project or --json</translation>
    </message>
    <message>
        <source>%1 は --converted と一緒に使います</source>
        <translation>%1 is used with --converted</translation>
    </message>
    <message>
        <source>--log は --axes と一緒に使います</source>
        <translation>--log is used with --axes</translation>
    </message>
    <message>
        <source>--range と --axes は一緒に使えません</source>
        <translation>--range and --axes cannot be used together</translation>
    </message>
    <message>
        <source>--axes には X1,X2,Y1,Y2 の順に C,R=値 を4つ、コンマで区切って指定してください: %1</source>
        <translation>--axes takes four C,R=value items for X1,X2,Y1,Y2 in order, separated by commas: %1</translation>
    </message>
    <message>
        <source>--log には x、y か xy を指定してください: %1</source>
        <translation>--log takes x, y or xy: %1</translation>
    </message>
    <message>
        <source>--axes の %1 と %2 が同じ位置です</source>
        <translation>%1 and %2 of --axes are at the same position</translation>
    </message>
    <message>
        <source>--axes の %1 と %2 が同じ値です</source>
        <translation>%1 and %2 of --axes have the same value</translation>
    </message>
    <message>
        <source>--axes の x 軸と y 軸が平行です</source>
        <translation>The x and y axes of --axes are parallel</translation>
    </message>
    <message>
        <source>--axes の対数軸の値は正の数にしてください</source>
        <translation>The values on a logarithmic axis of --axes must be positive</translation>
    </message>
    <message>
        <source>--axes の値が大きすぎます</source>
        <translation>A value of --axes is too large</translation>
    </message>
    <message>
        <source>--converted には --range、--axes か、X_MIN … Y_MAX のある --settings が要ります</source>
        <translation>--converted needs --range, --axes or a --settings file with X_MIN … Y_MAX</translation>
    </message>
    <message>
        <source>標準出力 (-) に書けるのは1つだけです</source>
        <translation>Only one output can go to standard output (-)</translation>
    </message>
    <message>
        <source>画像が複数のとき、標準出力 (-) には書けません</source>
        <translation>With several pictures, nothing can be written to standard output (-)</translation>
    </message>
    <message>
        <source>画像が複数のとき、%1 のファイル名には {name} か {n} が要ります: %2</source>
        <translation>With several pictures, the file name of %1 needs {name} or {n}: %2</translation>
    </message>
    <message>
        <source>出力が同じファイルに重なります: %1</source>
        <translation>Two outputs would be the same file: %1</translation>
    </message>
    <message>
        <source>出力が画像そのものを上書きします: %1</source>
        <translation>An output would overwrite a picture being read: %1</translation>
    </message>
    <message>
        <source>出力が読み込むファイルそのものを上書きします: %1</source>
        <translation>An output would overwrite a file being read: %1</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>画像を読み込めません</source>
        <translation>Cannot load the picture</translation>
    </message>
    <message>
        <source>--pick の画素 %1,%2 が画像の外です</source>
        <translation>Pixel %1,%2 of --pick is outside the picture</translation>
    </message>
    <message>
        <source>走査できません</source>
        <translation>Cannot scan</translation>
    </message>
    <message>
        <source>平均化できません</source>
        <translation>Cannot average</translation>
    </message>
    <message>
        <source>座標変換できません</source>
        <translation>Cannot convert</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>標準出力に書き込めません</source>
        <translation>Cannot write to standard output</translation>
    </message>
    <message>
        <source>画像が途中で切れています。読み取るには --accept-incomplete を付けてください</source>
        <translation>The picture is cut short; add --accept-incomplete to digitise it</translation>
    </message>
    <message>
        <source>線の多すぎる %1 列はノイズとしてトレースに入れませんでした</source>
        <translation>%1 columns too full of runs were left out of the trace as noise</translation>
    </message>
    <message>
        <source>%1 列の線は曲線につながらず、トレースから外しました (leftOut に列があります)</source>
        <translation>%1 columns of line did not join the curve and were left out of the trace (see leftOut)</translation>
    </message>
    <message>
        <source>画像が途中で切れています。欠けた部分も補われたまま読み取りました</source>
        <translation>The picture is cut short; its missing part was digitised as the decoder filled it</translation>
    </message>
    <message>
        <source>画像が壊れています。読み取るには --accept-incomplete を付けてください</source>
        <translation>The picture is damaged; add --accept-incomplete to digitise it</translation>
    </message>
    <message>
        <source>画像が壊れています。壊れた部分も復号されたまま読み取りました</source>
        <translation>The picture is damaged; its damaged part was digitised as the decoder made it</translation>
    </message>
    <message>
        <source>Qt の注意 (%1): %2</source>
        <translation>Qt note (%1): %2</translation>
    </message>
    <message>
        <source>点が50000を超えたのでやめました</source>
        <translation>Stopped: more than 50000 points</translation>
    </message>
    <message>
        <source>点が%1を超えたのでやめました</source>
        <translation>Stopped: more than %1 points</translation>
    </message>
    <message>
        <source>点がありませんでした</source>
        <translation>No points were found</translation>
    </message>
    <message>
        <source>点がありませんでした。平均化した出力は書きません</source>
        <translation>No points were found. The averaged output is not written</translation>
    </message>
    <message>
        <source>設定ファイル %1 が大きすぎます (%2 バイト、読めるのは %3 MiB まで)</source>
        <translation>The settings file %1 is too large (%2 bytes; at most %3 MiB is read)</translation>
    </message>
    <message>
        <source>--tolerance の値は 0 以上にしてください: %1</source>
        <translation>--tolerance takes values of 0 or more: %1</translation>
    </message>
    <message>
        <source>記号 (マーカー) を1つずつ点にして CSV に書く。--axes、--range があれば軸の単位、なければ画素。</source>
        <translation>Write one point per plot symbol (marker) as CSV: in axis units with --axes or --range, otherwise in pixels.</translation>
    </message>
    <message>
        <source>曲線 %1 に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません</source>
        <translation>No plot symbols (markers) found for curve %1; the markers output is not written</translation>
    </message>
    <message>
        <source>マーカーを出力できません</source>
        <translation>Cannot write the markers</translation>
    </message>
    <message>
        <source>色の合わせ方: box (各成分が許容範囲の内、既定) か lab (L*a*b* の色差 ΔE 1976 が --tolerance の1つの値未満)。--tolerance auto は画像の色から許容範囲を決める (--pick の色も線の中ほどの色に)。</source>
        <translation>How colours match: box (each component within the tolerance, the default) or lab (CIE L*a*b* colour difference ΔE 1976 below the one --tolerance value). --tolerance auto finds the tolerance from the picture's colours (and steadies --pick's colour to the line's middle).</translation>
    </message>
    <message>
        <source>--match には box か lab を指定してください: %1</source>
        <translation>--match takes box or lab: %1</translation>
    </message>
    <message>
        <source>--match lab には --tolerance で色差 ΔE を1つ (または auto) 指定してください</source>
        <translation>--match lab needs one colour difference ΔE (or auto) in --tolerance</translation>
    </message>
    <message>
        <source>--match lab では --curve の許容範囲に色差 ΔE を1つ指定してください: %1</source>
        <translation>With --match lab, give --curve one tolerance, the colour difference ΔE: %1</translation>
    </message>
    <message>
        <source>許容範囲を決められません</source>
        <translation>Cannot find a tolerance</translation>
    </message>
    <message>
        <source>曲線の色 R,G,B と許容範囲 T (1個か3個、既定は --tolerance)、= の後に名前。繰り返し可、曲線 1, 2, … の順。</source>
        <translation>A curve&apos;s colour R,G,B and tolerance T (one or three values, default --tolerance), its name after =. Repeatable: curves 1, 2, … in order.</translation>
    </message>
    <message>
        <source>各曲線をトレースした表を書く (curve,x,y,sigma_x,sigma_y,flags)。--axes か --range で軸の値、なければ画素。</source>
        <translation>Write every curve traced (curve,x,y,sigma_x,sigma_y,flags): axis values with --axes or --range, else pixels.</translation>
    </message>
    <message>
        <source>{curve} は曲線の番号 (--curve の順に1から) になります。</source>
        <translation>{curve} is the curve&apos;s number (from 1, in the order of --curve).</translation>
    </message>
    <message>
        <source>--curve と %1 は一緒に使えません</source>
        <translation>--curve cannot be used with %1</translation>
    </message>
    <message>
        <source>--curve には R,G,B か R,G,B:T (T は 1 個か 3 個の値) を指定してください: %1</source>
        <translation>--curve takes R,G,B or R,G,B:T (T one or three values): %1</translation>
    </message>
    <message>
        <source>--curve の各成分は 0 から 255 までにしてください: %1</source>
        <translation>Each --curve component must be 0 to 255: %1</translation>
    </message>
    <message>
        <source>--curve の許容範囲は 0 以上にしてください: %1</source>
        <translation>A --curve tolerance must be 0 or more: %1</translation>
    </message>
    <message>
        <source>曲線が複数のとき、%1 のファイル名には {curve} が要ります: %2</source>
        <translation>With several curves, the file name of %1 needs {curve}: %2</translation>
    </message>
    <message>
        <source>曲線 %1: %2</source>
        <translation>Curve %1: %2</translation>
    </message>
    <message>
        <source>トレースできません</source>
        <translation>Cannot trace</translation>
    </message>
    <message>
        <source>線が見つかりませんでした。トレースには書きません</source>
        <translation>No line found; nothing written to the trace</translation>
    </message>
    <message>
        <source>--range の代わりに、各画像の軸の線・目盛り・数字を読み取って座標変換する。--json の行に見つけた軸を書く。</source>
        <translation>Instead of --range, find each picture's axis lines, ticks and tick labels, and convert through them. The --json line carries the axes found.</translation>
    </message>
    <message>
        <source>--auto-axes と %1 は一緒に使えません</source>
        <translation>--auto-axes and %1 cannot be used together</translation>
    </message>
    <message>
        <source>--auto-axes は --converted、--trace、--markers か --json と一緒に使います</source>
        <translation>--auto-axes is used with --converted, --trace, --markers or --json</translation>
    </message>
    <message>
        <source>軸を見つけられません</source>
        <translation>Cannot find the axes</translation>
    </message>
    <message>
        <source>プロジェクト %1 の曲線はどれもオフになっています</source>
        <translation>Every curve of project %1 is switched off</translation>
    </message>
    <message>
        <source>曲線 %1「%2」: %3</source>
        <translation>Curve %1 (“%2”): %3</translation>
    </message>
    <message>
        <source>--curve には R,G,B[:T][=名前] (T は 1 個か 3 個の値、名前は空でない文字列) を指定してください: %1</source>
        <translation>--curve takes R,G,B[:T][=NAME] (T one or three values, NAME not empty): %1</translation>
    </message>
    <message>
        <source>曲線 %1「%2」に記号 (マーカー) が見つかりませんでした。マーカーの出力は書きません</source>
        <translation>No plot symbols (markers) found for curve %1 (“%2”); the markers output is not written</translation>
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
<context>
    <name>perimo::core</name>
    <message>
        <source>ファイルがありません</source>
        <translation>no such file</translation>
    </message>
    <message>
        <source>点のファイルを作れません</source>
        <translation>cannot create the point file</translation>
    </message>
    <message>
        <source>そばに一時ファイルを作れません</source>
        <translation>cannot make a temporary file beside it</translation>
    </message>
    <message>
        <source>フォルダーがありません</source>
        <translation>no such folder</translation>
    </message>
    <message>
        <source>置き換えはもう閉じています</source>
        <translation>the replacement is closed</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>cannot write</translation>
    </message>
    <message>
        <source>ファイルを指さないリンクです</source>
        <translation>a link that names no file</translation>
    </message>
    <message>
        <source>このユーザーのものでないファイルへのリンクです</source>
        <translation>a link to a file that is not this user's</translation>
    </message>
    <message>
        <source>書き込み禁止のファイルです</source>
        <translation>the file is write-protected</translation>
    </message>
    <message>
        <source>数が範囲を超えます</source>
        <translation>number out of range</translation>
    </message>
    <message>
        <source>数が有限ではありません</source>
        <translation>number is not finite</translation>
    </message>
    <message>
        <source>数ではありません</source>
        <translation>not a number</translation>
    </message>
    <message>
        <source>数が大きすぎます</source>
        <translation>number too large</translation>
    </message>
    <message>
        <source>開けません</source>
        <translation>cannot open</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not an ordinary file</translation>
    </message>
    <message>
        <source>ファイルを読めません</source>
        <translation>cannot read the file</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>書き込めるファイルではありません</source>
        <translation>not a file that can be written</translation>
    </message>
    <message>
        <source>単精度に収まらない数です</source>
        <translation>number outside single precision</translation>
    </message>
    <message>
        <source>曲線に広がりがないので写せません</source>
        <translation>the curve has no extent to map</translation>
    </message>
    <message>
        <source>変換した値が倍精度の範囲を超えます</source>
        <translation>converted value outside double range</translation>
    </message>
    <message>
        <source>変換する行がありません</source>
        <translation>no row to convert</translation>
    </message>
    <message>
        <source>二つの点が同じです</source>
        <translation>the two points are the same</translation>
    </message>
    <message>
        <source>二つの点の値が同じです</source>
        <translation>the two points have the same value</translation>
    </message>
    <message>
        <source>軸の値が倍精度の範囲を超えます</source>
        <translation>axis value outside double range</translation>
    </message>
    <message>
        <source>位置か値が有限の数ではありません</source>
        <translation>position or value is not a finite number</translation>
    </message>
    <message>
        <source>対数の軸には0より大きい値が要ります</source>
        <translation>a logarithmic axis needs a value above 0</translation>
    </message>
    <message>
        <source>x 軸と y 軸が平行です</source>
        <translation>the x and y axes are parallel</translation>
    </message>
    <message>
        <source>画像の大きさが32ビットの整数に収まりません</source>
        <translation>image size does not fit a signed 32-bit number</translation>
    </message>
    <message>
        <source>読んでいる間にファイルが短くなりました</source>
        <translation>the file became shorter while it was read</translation>
    </message>
    <message>
        <source>フレームのヘッダーがファイルの終わりで切れています</source>
        <translation>the frame header is cut off by the end of the file</translation>
    </message>
    <message>
        <source>保存された色が色の値になりません</source>
        <translation>the stored colour does not make a colour value</translation>
    </message>
    <message>
        <source>画像が大きすぎて読み込めません</source>
        <translation>the picture is too large to load</translation>
    </message>
    <message>
        <source>画像を開けません</source>
        <translation>cannot open the picture</translation>
    </message>
    <message>
        <source>このプログラムが読む画像ではありません</source>
        <translation>not a picture the program reads</translation>
    </message>
    <message>
        <source>画像ファイルが途中で切れています</source>
        <translation>the picture file is cut short</translation>
    </message>
    <message>
        <source>画像を解読できません</source>
        <translation>cannot decode the picture</translation>
    </message>
    <message>
        <source>画像を変換できません</source>
        <translation>cannot convert the picture</translation>
    </message>
    <message>
        <source>列の高さの合計が大きすぎます</source>
        <translation>the sum of a column's heights is too large</translation>
    </message>
    <message>
        <source>CSV ファイルに書き込めません</source>
        <translation>cannot write the CSV file</translation>
    </message>
    <message>
        <source>CSV ファイルを開けません</source>
        <translation>cannot open the CSV file</translation>
    </message>
    <message>
        <source>リンクをたどれません</source>
        <translation>cannot follow the link</translation>
    </message>
    <message>
        <source>CSV ファイルの名前がフォルダーです</source>
        <translation>the CSV file is a folder</translation>
    </message>
    <message>
        <source>CSV ファイルが点のファイルを置き換えてしまいます</source>
        <translation>the CSV file would replace the point file</translation>
    </message>
    <message>
        <source>点の表にその欄がありません</source>
        <translation>no such cell in the point table</translation>
    </message>
    <message>
        <source>点のファイルに行がありません</source>
        <translation>the point file holds no line</translation>
    </message>
    <message>
        <source>点のファイルが大きすぎます</source>
        <translation>the point file is too large</translation>
    </message>
    <message>
        <source>点のファイルに空の行があります</source>
        <translation>an empty line in the point file</translation>
    </message>
    <message>
        <source>最初の行より欄の少ない行があります</source>
        <translation>a line with fewer fields than the first</translation>
    </message>
    <message>
        <source>スキャン密度が選ばれていません</source>
        <translation>no scan density chosen</translation>
    </message>
    <message>
        <source>走査の刻みが範囲を超えます</source>
        <translation>scan step out of range</translation>
    </message>
    <message>
        <source>点のファイルは走査が書いている最中です</source>
        <translation>the point file is being written by the running scan</translation>
    </message>
    <message>
        <source>最後に開いた画像は読み込めませんでした</source>
        <translation>the last image opened did not load</translation>
    </message>
    <message>
        <source>点のファイルを書き込み用に開けません</source>
        <translation>cannot open the point file for writing</translation>
    </message>
    <message>
        <source>点のファイルはもう閉じています</source>
        <translation>the point file is closed</translation>
    </message>
    <message>
        <source>点のファイルに書き込めません</source>
        <translation>cannot write the point file</translation>
    </message>
    <message>
        <source>点を書き込めません</source>
        <translation>cannot write the points</translation>
    </message>
    <message>
        <source>書き込みの最中です</source>
        <translation>being written</translation>
    </message>
    <message>
        <source>ほかで使われています</source>
        <translation>in use elsewhere</translation>
    </message>
    <message>
        <source>印が一つの列か一つの行に並んでいて、範囲で目盛れません</source>
        <translation>the markers stand in one column or one row; a range cannot scale them</translation>
    </message>
    <message>
        <source>トレースした曲線が一つの列か一つの行にしかなく、範囲で目盛れません</source>
        <translation>the traced curves span one column or one row; a range cannot scale them</translation>
    </message>
    <message>
        <source>行の位置が単精度を超えます</source>
        <translation>row position beyond single precision</translation>
    </message>
    <message>
        <source>列の位置が単精度を超えます</source>
        <translation>column position beyond single precision</translation>
    </message>
    <message>
        <source>標本の数があふれました</source>
        <translation>sample counter overflow</translation>
    </message>
    <message>
        <source>設定を保存できません</source>
        <translation>cannot store the settings</translation>
    </message>
    <message>
        <source>プログラムに翻訳がありません</source>
        <translation>a translation is missing from the program</translation>
    </message>
    <message>
        <source>曲線の色が背景の色と同じで、区別できません</source>
        <translation>the curve's colour is the background's; they cannot be told apart</translation>
    </message>
    <message>
        <source>曲線の色がほかの曲線の色と同じで、区別できません</source>
        <translation>the curve's colour is another curve's; they cannot be told apart</translation>
    </message>
    <message>
        <source>曲線の色が画像のほかの色 (軸や文字など) かその縁と近く、区別できません</source>
        <translation>the curve's colour is too near another colour of the picture (axes, text) or its edge to be told apart</translation>
    </message>
    <message>
        <source>x 軸の目盛りの数字で、互いに合うものが2つ未満です</source>
        <translation>fewer than two x-axis tick labels agree on one scale</translation>
    </message>
    <message>
        <source>y 軸の目盛りの数字で、互いに合うものが2つ未満です</source>
        <translation>fewer than two y-axis tick labels agree on one scale</translation>
    </message>
    <message>
        <source>x 軸の線 (横に長い線) が見つかりません</source>
        <translation>no x axis line (a long horizontal line) was found</translation>
    </message>
    <message>
        <source>y 軸の線 (縦に長い線) が見つかりません</source>
        <translation>no y axis line (a long vertical line) was found</translation>
    </message>
    <message>
        <source>文字を読めません (Tesseract の英語データ tesseract-ocr-eng がありません)</source>
        <translation>cannot read text (Tesseract's English data, tesseract-ocr-eng, is missing)</translation>
    </message>
    <message>
        <source>文字を読み取るモジュール perimo_ocr.so を読み込めません</source>
        <translation>cannot load the text-reading module perimo_ocr.so</translation>
    </message>
    <message>
        <source>文字を読み取るモジュール perimo_ocr.so は他のユーザーも書き換えられるので使いません</source>
        <translation>the text-reading module perimo_ocr.so is not used, as other users can change it</translation>
    </message>
    <message>
        <source>文字を読み取るモジュール perimo_ocr.so はこのペリモのものではありません</source>
        <translation>the text-reading module perimo_ocr.so belongs to another build of Perimo</translation>
    </message>
    <message>
        <source>画像を読むモジュール perimo_picture.so を読み込めません</source>
        <translation>cannot load the picture-reading module perimo_picture.so</translation>
    </message>
    <message>
        <source>画像を読むモジュール perimo_picture.so は他のユーザーも書き換えられるので使いません</source>
        <translation>the picture-reading module perimo_picture.so is not used, as other users can change it</translation>
    </message>
    <message>
        <source>画像を読むモジュール perimo_picture.so はこのペリモのものではありません</source>
        <translation>the picture-reading module perimo_picture.so belongs to another build of Perimo</translation>
    </message>
    <message>
        <source>文字を読み取れませんでした</source>
        <translation>reading the text failed</translation>
    </message>
</context>
<context>
    <name>perimo::ProjectFile</name>
    <message>
        <source>プロジェクト %1 を読めません</source>
        <translation>Cannot read project %1</translation>
    </message>
    <message>
        <source>%1 はペリモのプロジェクトではありません</source>
        <translation>%1 is not a Perimo project</translation>
    </message>
    <message>
        <source>プロジェクト %1 は新しい版 (%2) のものです。この版で読めるのは %3 までです</source>
        <translation>Project %1 comes from a newer version (%2); this version reads up to %3</translation>
    </message>
    <message>
        <source>プロジェクト %1 の %2 が壊れています</source>
        <translation>Project %1: %2 is damaged</translation>
    </message>
    <message>
        <source>プロジェクト %1 の %2 が曲線 1 と違います (density はすべての曲線で一つです)</source>
        <translation>The %2 of project %1 differs from curve 1&apos;s (one density serves every curve)</translation>
    </message>
    <message>
        <source>プロジェクト %1 に書き込めません</source>
        <translation>Cannot write project %1</translation>
    </message>
</context>
<context>
    <name>perimo::ProjectCommands</name>
    <message>
        <source>画像 %1 は開いた後に変わったか、なくなっています。プロジェクトには開いた画像の名前と大きさを保存しました</source>
        <translation>The picture %1 has changed or gone since it was opened. The project keeps the name and size of the picture opened</translation>
    </message>
    <message>
        <source>曲線 %1 の許容範囲を決められません (%2)</source>
        <translation>Cannot find a tolerance for curve %1 (%2)</translation>
    </message>
    <message>
        <source>ペリモのプロジェクト(*.perimo)|*.perimo</source>
        <translation>Perimo projects(*.perimo)|*.perimo</translation>
    </message>
    <message>
        <source>プロジェクト %1 を保存できません</source>
        <translation>Cannot save project %1</translation>
    </message>
    <message>
        <source>PM.ini にプロジェクトの設定を保存できませんでした</source>
        <translation>The project's settings could not be stored in PM.ini</translation>
    </message>
    <message>
        <source>プロジェクトの画像 %1 が見つかりません。画像のほかの設定を使いますか？</source>
        <translation>The project's picture %1 is not found. Use the rest of its settings?</translation>
    </message>
    <message>
        <source>プロジェクトの画像 %1 は通常のファイルではありません。画像のほかの設定を使いますか？</source>
        <translation>The project's picture %1 is not an ordinary file. Use the rest of its settings?</translation>
    </message>
    <message>
        <source>画像 %1 はプロジェクトを保存したときと内容が違います。この画像でプロジェクトの設定を使いますか？</source>
        <translation>Picture %1 is not the one the project was saved with. Use the project's settings with this picture?</translation>
    </message>
    <message>
        <source>画像 %1 の内容はプロジェクトに記録がないため、保存したときと同じか確かめられません。この画像でプロジェクトの設定を使いますか？</source>
        <translation>The project holds no record of picture %1's content, so it cannot be checked against the one saved. Use the project's settings with this picture?</translation>
    </message>
    <message>
        <source>プロジェクト %1 の曲線 %2 の色を読めません</source>
        <translation>Cannot read the colour of curve %2 in project %1</translation>
    </message>
    <message>
        <source>プロジェクト %1 では曲線 1 がオフですが、この色！の曲線はオフにできません。オンにして開きますか？</source>
        <translation>In project %1 curve 1 is switched off, but the Use it! curve cannot be. Open it with curve 1 switched on?</translation>
    </message>
    <message>
        <source>画像 %1 の大きさ %2×%3 はプロジェクトを保存したとき (%4×%5) と違うので、スキャン範囲と除外範囲は使いません</source>
        <translation>Picture %1 is %2×%3, not %4×%5 as when the project was saved, so its scan area and exclusions are not used</translation>
    </message>
    <message>
        <source>%1 はすでにあります。置き換えますか？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>プロジェクトの画像 %1 を読み込めません (%2)。プロジェクトは開きませんでした</source>
        <translation>Cannot load the project&apos;s picture %1 (%2). The project was not opened</translation>
    </message>
    <message>
        <source>プロジェクトの画像 %1 を読み込めません。プロジェクトは開きませんでした</source>
        <translation>Cannot load the project&apos;s picture %1. The project was not opened</translation>
    </message>
    <message>
        <source>追加した曲線、曲線の名前、スキャン範囲や除外範囲の変更がプロジェクトに保存されていません。終了する前にプロジェクトを保存しますか？</source>
        <translation>Changes to the added curves, the curves&apos; names, the scan area or the exclusions are not saved in a project. Save a project before quitting?</translation>
    </message>
    <message>
        <source>プロジェクト %1 に保存していない変更があります。終了する前に保存しますか？</source>
        <translation>Project %1 has changes that are not saved. Save them before quitting?</translation>
    </message>
</context>
<context>
    <name>perimo::TraceExportCommand</name>
    <message>
        <source>曲線 %1 の線の多すぎる %2 列はノイズとしてトレースに入れませんでした</source>
        <translation>Curve %1: %2 columns too full of runs were left out of the trace as noise</translation>
    </message>
    <message>
        <source>曲線 %1 の %2 列の線は曲線につながらず、トレースから外しました</source>
        <translation>Curve %1: %2 columns of line did not join the curve and were left out of the trace</translation>
    </message>
    <message>
        <source>トレースする画像がありません。画像を開いてください</source>
        <translation>No picture to trace. Open a picture first</translation>
    </message>
    <message>
        <source>トレースできませんでした</source>
        <translation>Could not trace</translation>
    </message>
    <message>
        <source>曲線 %1 の線が見つかりませんでした。トレースには書きません</source>
        <translation>No line found for curve %1; it is left out of the trace</translation>
    </message>
    <message>
        <source>トレースを %1 に書き込めませんでした</source>
        <translation>Could not write the trace to %1</translation>
    </message>
    <message>
        <source>中止されました</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>曲線 %1「%2」の線が見つかりませんでした。トレースには書きません</source>
        <translation>No line found for curve %1 (“%2”); it is left out of the trace</translation>
    </message>
    <message>
        <source>次の曲線の線が見つかりませんでした。トレースには書きません: %1</source>
        <translation>No line found for these curves; they are left out of the trace: %1</translation>
    </message>
    <message>
        <source>次の曲線の線の多すぎる列はノイズとしてトレースに入れませんでした: %1</source>
        <translation>Columns with too many runs were left out of the trace as noise for these curves: %1</translation>
    </message>
    <message>
        <source>次の曲線の線の一部は曲線につながらず、トレースから外しました: %1</source>
        <translation>Lines that do not join these curves were left out of the trace: %1</translation>
    </message>
    <message>
        <source>%1 (%2 列)</source>
        <translation>%1 (%2 columns)</translation>
    </message>
</context>
<context>
    <name>perimo::MarkerExportCommand</name>
    <message>
        <source>マーカーを探す画像がありません。画像を開いてください</source>
        <translation>There is no picture to find markers in. Open a picture</translation>
    </message>
    <message>
        <source>マーカーを探せませんでした</source>
        <translation>Could not look for markers</translation>
    </message>
    <message>
        <source>曲線 1 に記号 (マーカー) が見つかりませんでした。マーカーは書きません</source>
        <translation>No plot symbols (markers) found for curve 1; no markers written</translation>
    </message>
    <message>
        <source>マーカーを %1 に書き込めませんでした</source>
        <translation>Could not write the markers to %1</translation>
    </message>
    <message>
        <source>中止されました</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>曲線 1「%1」に記号 (マーカー) が見つかりませんでした。マーカーは書きません</source>
        <translation>No plot symbols (markers) found for curve 1 (“%1”); no markers written</translation>
    </message>
    <message>
        <source>曲線 %1 に記号 (マーカー) が見つかりませんでした。マーカーには書きません</source>
        <translation>No plot symbols (markers) found for curve %1; it is left out of the markers</translation>
    </message>
    <message>
        <source>曲線 %1「%2」に記号 (マーカー) が見つかりませんでした。マーカーには書きません</source>
        <translation>No plot symbols (markers) found for curve %1 (“%2”); it is left out of the markers</translation>
    </message>
    <message>
        <source>次の曲線に記号 (マーカー) が見つかりませんでした。マーカーには書きません: %1</source>
        <translation>No plot symbols (markers) found for these curves; they are left out of the markers: %1</translation>
    </message>
</context>
</TS>
