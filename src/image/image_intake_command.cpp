// Bringing an image in: dialog, drop and openImage as the main window runs them.
#include "image/image_intake_command.h"

#include "common/number_text.h"
#include "image/file_name.h"
#include "image/image_info.h"
#include "image/qt_local_names.h"
#include "image/qt_picture_file.h"
#include "image/qt_picture_loader.h"
#include "ui/qt_trap.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPoint>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace perimo {

namespace {

// A list of files, as a file manager drags them: every entry a local file (a web link is not one).
bool offersFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::all_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

// The texts of image intake, marked for Qt's translation tools and translated where they are used.
const char *const kOpenFilter
    = QT_TRANSLATE_NOOP("perimo::ImageIntake", "画像ファイル(*.bmp;*.JPG;*.GIF)|*.bmp;*.JPG;*.GIF");
const char *const kOpenDialogError = QT_TRANSLATE_NOOP("perimo::ImageIntake", "エラー発生(1-1)");
const char *const kFNameError = QT_TRANSLATE_NOOP("perimo::ImageIntake", "エラー発生(1-6)");
const char *const kDropError = QT_TRANSLATE_NOOP("perimo::ImageIntake", "エラー発生(1-9)");
const char *const kDragOverError = QT_TRANSLATE_NOOP("perimo::ImageIntake", "エラー発生(1-10)");
const char *const kOpenImageError = QT_TRANSLATE_NOOP("perimo::ImageIntake", "エラー発生(1-11)");
const char *const kIncomplete
    = QT_TRANSLATE_NOOP("perimo::ImageIntake", "画像 %1 は途中で切れています。このまま使いますか？");
const char *const kDamaged
    = QT_TRANSLATE_NOOP("perimo::ImageIntake", "画像 %1 は壊れています。このまま使いますか？");
const char *const kUnsupported = QT_TRANSLATE_NOOP("perimo::ImageIntake", "この形式には対応していません。");

bool isOfferedPicture(const QString &path)
{
    const QString lower = path.toLower();
    for (const char *ending : { ".bmp", ".gif", ".jpg", ".jpeg" })
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// While a picture is read, the lines Qt's picture readers write for it (libpng's and libjpeg's notes
// on a damaged file, category qt.gui.imageio…) are kept off standard error: the window tells the
// picture's outcome itself, and a user who started the program from a terminal would take them for
// its failures. Every other line, and any from another thread, goes where it went before.
struct PictureRead
{
    QThread *thread = nullptr;
    QtMessageHandler previous = nullptr;
};
// (A message handler is a plain function: what it needs lives here, for the read only.)
PictureRead g_read;

void quietReaders(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (fromPictureReaders(context) && type != QtCriticalMsg && type != QtFatalMsg
        && QThread::currentThread() == g_read.thread)
        return;
    if (g_read.previous)
        g_read.previous(type, context, message);
    else
        std::fputs(qPrintable(qFormatLogMessage(type, context, message) + u'\n'), stderr);
}

class QuietPictureReaders
{
public:
    QuietPictureReaders()
        : m_outer(g_read)
    {
        g_read = { QThread::currentThread(), qInstallMessageHandler(quietReaders) };
    }
    ~QuietPictureReaders()
    {
        qInstallMessageHandler(g_read.previous);
        g_read = m_outer;
    }
    QuietPictureReaders(const QuietPictureReaders &) = delete;
    QuietPictureReaders &operator=(const QuietPictureReaders &) = delete;

private:
    PictureRead m_outer;
};

LoadedPicture loadQuietly(const QString &path)
{
    const QuietPictureReaders quiet;
    return loadPicture(path);
}

} // namespace

ImageIntake::ImageIntake(
    QWidget *mainWindow, QLineEdit *text1, AppContext &context, CurrentImage &image, WindowHub &hub)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
    , m_text1(text1)
    , m_context(context)
    , m_image(image)
    , m_hub(hub)
{
    // Drops are handled here only; the box never inserts dropped text itself.
    m_text1->setAcceptDrops(true);
    m_text1->installEventFilter(this);
}

bool ImageIntake::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_text1)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // While a task's progress window keeps the input, no picture comes in under it.
        if (m_context.taskRunning) {
            event->ignore();
            return true;
        }
        break;
    default:
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        Text1_OLEDragOver(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::Drop:
        Text1_OLEDragDrop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

void ImageIntake::Text1_OLEDragOver(QDragMoveEvent *event)
{
    event->ignore();
    trap(m_context.prompts, tr(kDragOverError), [&] {
        if (offersFiles(event->mimeData())) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    });
}

void ImageIntake::Text1_OLEDragDrop(QDropEvent *event)
{
    trap(m_context.prompts, tr(kDropError), [&] {
        const QMimeData *data = event->mimeData();
        if (!offersFiles(data))
            return;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        const QList<QUrl> urls = data->urls();
        const QString path = urls.isEmpty() ? QString() : localFileOf(urls.last());
        if (!isOfferedPicture(path)) {
            m_context.prompts.message(tr(kUnsupported));
            return;
        }
        openImage(path);
    });
}

void ImageIntake::Command1_Click()
{
    trap(m_context.prompts, tr(kOpenDialogError), [&] {
        const QString name = m_context.prompts.openFileName(tr(kOpenFilter));
        if (!name.isEmpty())
            openImage(name);
    });
}

namespace {

// Calls each live receiver's callback, forgetting those whose receiver has gone.
template <typename Callback, typename... Args>
void notify(std::vector<std::pair<QPointer<QObject>, Callback>> &list, Args &...args)
{
    std::erase_if(list, [](const auto &entry) { return entry.first.isNull(); });
    const auto copy = list; // a callback may add another
    for (const auto &[receiver, callback] : copy)
        if (receiver)
            callback(args...);
}

} // namespace

void ImageIntake::whenPictureOpened(QObject *receiver, std::function<void()> callback)
{
    m_pictureOpened.emplace_back(receiver, std::move(callback));
}

void ImageIntake::whenPreviewMade(QObject *receiver, std::function<void(Form2 &)> callback)
{
    m_previewMade.emplace_back(receiver, std::move(callback));
}

Form2 &ImageIntake::showPreview()
{
    if (!m_preview) {
        m_preview = new Form2(m_mainWindow, m_context, m_image, m_hub);
        notify(m_previewMade, *m_preview);
        // Beside the main window, so the picture does not hide the buttons the user needs next.
        m_preview->move(m_mainWindow->frameGeometry().topRight() + QPoint(8, 0));
    }
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
    return *m_preview;
}

void ImageIntake::openImage(const QString &path)
{
    openImage(path, nullptr);
}

std::optional<LoadedPicture> ImageIntake::loadAhead(const QString &path)
{
    // The probe too: openImage sizes the preview by it before it shows the picture.
    getImageInfo(localName(path));
    LoadedPicture loaded = loadQuietly(path);
    if (loaded.incomplete
        && !m_context.prompts.question(tr(loaded.damaged ? kDamaged : kIncomplete).arg(path)))
        return std::nullopt;
    return loaded;
}

void ImageIntake::openImage(const QString &path, const LoadedPicture &loaded)
{
    openImage(path, &loaded);
}

void ImageIntake::openImage(const QString &path, const LoadedPicture *ahead)
{
    // Each step takes effect as it goes: a failure leaves the earlier steps done.
    trap(m_context.prompts, tr(kOpenImageError), [&] {
        // The rectangles drawn over a picture stay when the same file is opened again at the same size.
        const std::string previousPath = m_image.imagePath;
        const std::shared_ptr<const Picture> previous = m_image.pictureStale ? nullptr : m_image.picture;
        m_image.imagePath = localName(path);
        m_image.imageInfo = getImageInfo(m_image.imagePath);
        m_image.pictureStale = true;
        // The file-name part; the empty text after its own error, and the steps go on.
        QString name;
        trap(m_context.prompts, tr(kFNameError),
            [&] { name = QString::fromStdString(fName(m_image.imagePath)); });
        m_text1->setText(name);
        Form2 &preview = showPreview();
        const TwipsPerPixel &t = m_context.twips;
        const auto width = static_cast<float>(static_cast<double>(t.x) * m_image.imageInfo.width + 1200.0);
        const auto height = static_cast<float>(static_cast<double>(t.y) * m_image.imageInfo.height + 650.0);
        preview.setOuterSizeTwips(width, height);
        preview.setWindowTitle(name);
        const std::optional<FileStamp> stamp = fileStamp(m_image.imagePath);
        const LoadedPicture loaded = ahead ? *ahead : loadQuietly(path);
        // A cut picture's missing part reads as the decoder filled it: the user decides (for one
        // loaded ahead, already asked). Declined, it is left as a picture that did not load.
        if (!ahead && loaded.incomplete
            && !m_context.prompts.question(tr(loaded.damaged ? kDamaged : kIncomplete).arg(path)))
            return;
        preview.showPicture(loaded);
        m_image.picture = loaded.picture;
        m_image.pictureStale = false;
        m_image.pictureStamp = stamp;
        if (!previous || previousPath != m_image.imagePath || previous->width() != loaded.picture->width()
            || previous->height() != loaded.picture->height()) {
            m_image.scanRegion = {};
            m_image.colourClick.reset();
        }
        m_image.picHeightTwips = toInt32(static_cast<double>(t.y) * m_image.imageInfo.height);
        notify(m_pictureOpened);
    });
}

} // namespace perimo
