#include "platform/qt/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <cmath>

namespace {

// A window manager draws the caption in its own title font beside its own
// buttons, and shortens a caption that does not fit; a box is made wide
// enough for its caption in a bold title font a quarter larger than the
// application's, with room for an icon and three buttons of title height.
constexpr double CaptionFontAllowance = 1.25;
constexpr int TitleButtonsAllowance = 4;

void WidenForCaption(QMessageBox* box) {
    QFont titleFont = QApplication::font(box);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    const int captionWidth = static_cast<int>(
        std::ceil(metrics.horizontalAdvance(box->windowTitle()) * CaptionFontAllowance));
    const int width = captionWidth + TitleButtonsAllowance * 2 * metrics.height();
    // QMessageBox sizes itself from its layout, so the width goes in as a
    // spacer across the layout's whole width.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

} // namespace

void RunMessageBox(QWidget* owner, const wchar_t* text, const wchar_t* caption) {
    // Only the OK box is offered. The text is outside data as often as not,
    // so it is never read as markup.
    QMessageBox box(owner);
    box.setTextFormat(Qt::PlainText);
    box.setText(text != nullptr ? QString::fromWCharArray(text) : QString());
    box.setWindowTitle(caption != nullptr ? QString::fromWCharArray(caption) : QString());
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    WidenForCaption(&box);
    box.exec();
}
