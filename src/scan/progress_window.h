// Form4 (スキャン中): how far the scan has come, how many points it found, and 中止.
#pragma once

#include "common/twips.h"

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace perimo {

class Form4 : public QWidget
{
    Q_OBJECT

public:
    // 中止 sets `stopFlag`, which the program keeps for as long as this window may exist.
    Form4(QWidget *owner, const TwipsPerPixel &twips, bool &stopFlag);

    QProgressBar *ProgressBar1 = nullptr;
    QLabel *Label2 = nullptr; // column position / column end
    QLabel *Label3 = nullptr; // points written
    QLabel *Label4 = nullptr;
    QPushButton *Command1 = nullptr; // 中止

    // 中止: a stop request for the scan, nothing more.
    void Command1_Click();

    // The bar back to 0 over 0 .. maximum (twips); the labels keep their texts.
    void startProgress(float maximum);
    // One progress update: bar and position text; the point count only once the scan has points,
    // so a new scan shows the last one's count until it finds its own first point. The controls
    // take the latest update once per frame of the screen, not at the scan's pace.
    void showProgress(float x, double columnEnd, std::int32_t points);
    // The point count; a count of 0 leaves the last scan's count on show.
    void showPoints(std::int32_t points);
    // Shows the latest update now: the scan has stopped updating.
    void settle();

    // True once the user closed the window; it is then on its way out and not used again.
    bool closedByUser() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyPending();
    // Every caption from the window's text table, in the language now chosen.
    void retranslateUi();

    bool &m_stopFlag;
    bool m_closed = false;
    double m_barScale = 1;
    int m_barMaximum = 1;
    long m_shownFill = 0; // pixels of the bar filled when last set
    float m_shownX = 0;
    double m_shownEnd = 0;
    bool m_positionShown = false;
    std::int32_t m_shownPoints = 0;
    float m_pendingX = 0;
    double m_pendingEnd = 0;
    std::int32_t m_pendingPoints = 0;
    bool m_pending = false;
    QElapsedTimer m_frame;
};

} // namespace perimo
