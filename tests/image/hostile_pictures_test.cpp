// Pictures that decoders find hostile: refused or opened with the program's messages, never
// decoded into unbounded memory.
#include "app/main_window.h"
#include "common/errors.h"
#include "image/image_intake_command.h"
#include "image/picture_files.h"
#include "image/qt_picture_loader.h"
#include "support/fake_prompts.h"
#include "support/temp_folder.h"

#include <QBuffer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace perimo {
namespace {

using test::qPath;

std::string be32(std::uint32_t v)
{
    return { static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
        static_cast<char>(v) };
}

// A PNG whose header claims 100000 x 100000 truecolour pixels, followed by a little data.
std::string hugePng()
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += be32(13) + "IHDR" + be32(100000) + be32(100000) + std::string("\x08\x02\x00\x00\x00", 5) + be32(0);
    png += be32(4) + "IDAT" + std::string("\x78\x9c\x03\x00", 4) + be32(0);
    return png;
}

// A GIF with a 4 x 4 screen whose only frame is 0 x 0 pixels.
std::string zeroFrameGif()
{
    std::string gif("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13);
    gif += std::string("\x00\x00\x00\xff\xff\xff", 6); // two-colour global table
    gif += std::string("\x2c\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10); // image descriptor, 0 x 0
    gif += std::string("\x02\x02\x44\x01\x00\x3b", 6); // a tiny data block and the trailer
    return gif;
}

std::string truncatedJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes.left(bytes.size() / 2).toStdString();
}

// A JPEG of a black-and-white pattern.
std::string patternJpeg()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, (x * 7 + y * 13) % 5 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes.toStdString();
}

// The pattern cut in half, inside its coded rows: it decodes, the lost half grey.
std::string halfJpeg()
{
    const std::string jpeg = patternJpeg();
    return jpeg.substr(0, jpeg.size() / 2);
}

// The whole pattern with a restart marker made halfway through its coded data.
std::string damagedJpeg()
{
    return test::withBogusRestartMarker(patternJpeg());
}

struct HostilePictureTest : testing::Test
{
    test::TempFolder folder;
    test::FakePrompts prompts;
    AppContext context { folder.path(), TwipsPerPixel {}, prompts, [] {} };

    std::filesystem::path file(const std::string &name, const std::string &bytes)
    {
        test::writeFile(folder / name, bytes);
        return folder / name;
    }
};

TEST_F(HostilePictureTest, AHugeClaimedSizeIsALoadFailure)
{
    EXPECT_THROW(loadPicture(qPath(file("huge.png", hugePng())), Qt::white), IoError);

    Form1 form1(context);
    prompts.openAnswers.push_back(qPath(folder / "huge.png"));
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-11)") });
    EXPECT_EQ(form1.currentImage().imageInfo.width, 100000); // the probe reads the header as it stands
    EXPECT_EQ(form1.currentImage().picture, nullptr);
    if (Form2 *preview = form1.imageIntake().preview())
        preview->close();
}

TEST_F(HostilePictureTest, TruncatedAndEmptyFramesEitherOpenOrFailWithTheMessage)
{
    for (const auto &[name, bytes] :
        { std::pair { "cut.jpg", truncatedJpeg() }, std::pair { "zero.gif", zeroFrameGif() } }) {
        SCOPED_TRACE(name);
        prompts.messages.clear();
        Form1 form1(context);
        prompts.openAnswers.push_back(qPath(file(name, bytes)));
        QTest::mouseClick(form1.Command1, Qt::LeftButton);
        if (form1.currentImage().picture) {
            EXPECT_TRUE(prompts.messages.isEmpty());
            EXPECT_LE(form1.currentImage().picture->width(), 64);
        } else {
            EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-11)") });
        }
        if (Form2 *preview = form1.imageIntake().preview())
            preview->close();
    }
}

TEST_F(HostilePictureTest, ACutPictureIsOpenedOnlyWhenTheUserSaysSo)
{
    const QString cut = qPath(file("cut.jpg", halfJpeg()));
    const QString asked = QStringLiteral("画像 %1 は途中で切れています。このまま使いますか？").arg(cut);
    Form1 form1(context);

    // いいえ: the picture is left as one that did not load, so a scan refuses it.
    prompts.openAnswers.push_back(cut);
    prompts.questionAnswers.push_back(false);
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.questions, QStringList { asked });
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(form1.currentImage().picture, nullptr);
    EXPECT_TRUE(form1.currentImage().pictureStale);
    QTest::mouseClick(form1.Command4, Qt::LeftButton);
    EXPECT_EQ(prompts.messages, QStringList { QStringLiteral("エラー発生(1-3)") });

    // はい: it opens as any picture.
    prompts.openAnswers.push_back(cut);
    prompts.questionAnswers.push_back(true);
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.questions, (QStringList { asked, asked }));
    ASSERT_NE(form1.currentImage().picture, nullptr);
    EXPECT_FALSE(form1.currentImage().pictureStale);
    EXPECT_EQ(form1.currentImage().picture->width(), 64);
    if (Form2 *preview = form1.imageIntake().preview())
        preview->close();
}

TEST_F(HostilePictureTest, ADamagedPictureIsAskedAboutAsDamaged)
{
    const QString damaged = qPath(file("damaged.jpg", damagedJpeg()));
    Form1 form1(context);
    prompts.openAnswers.push_back(damaged);
    prompts.questionAnswers.push_back(false);
    QTest::mouseClick(form1.Command1, Qt::LeftButton);
    EXPECT_EQ(prompts.questions,
        QStringList { QStringLiteral("画像 %1 は壊れています。このまま使いますか？").arg(damaged) });
    EXPECT_EQ(form1.currentImage().picture, nullptr);
    if (Form2 *preview = form1.imageIntake().preview())
        preview->close();
}

} // namespace
} // namespace perimo
