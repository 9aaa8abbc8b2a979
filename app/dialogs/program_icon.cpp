/*
 * Builds the program's icon at run time and adds an About command to a dialog. programIcon paints
 * the same picture at 16, 32 and 48 pixels and collects the pixmaps in one QIcon. addAboutItem
 * adds a separator and the About action, both parented to the dialog, and makes the dialog's
 * context menu list its actions.
 */
#include "dialogs/program_icon.h"

#include <QAction>
#include <QPainter>
#include <QWidget>

#include "resources/texts.h"
#include <QPixmap>

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x1F, 0x4E, 0x79));
        painter.setPen(Qt::NoPen);
        // The corner radius is a sixth of the side: 8 pixels for the 48-pixel image.
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        // Integer arithmetic gives text of 12, 24 and 36 pixels for the three sizes.
        font.setPixelSize(size * 3 / 4);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("C"));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void addAboutItem(QWidget* dialog, const std::function<void()>& onAbout)
{
    const QString caption = T(101);
    if (caption.isEmpty()) {
        // With an empty caption nothing is added, and the context-menu policy is left unchanged.
        return;
    }
    auto* separator = new QAction(dialog);
    separator->setSeparator(true);
    auto* about = new QAction(caption, dialog);
    about->setObjectName(QStringLiteral("IDM_ABOUTBOX"));
    // onAbout is captured by value, so the caller's function object need not outlive this call.
    QObject::connect(about, &QAction::triggered, dialog, [onAbout] { onAbout(); });
    dialog->addAction(separator);
    dialog->addAction(about);
    // With this policy a right click lists every action of the dialog, including any added before
    // these two.
    dialog->setContextMenuPolicy(Qt::ActionsContextMenu);
}
