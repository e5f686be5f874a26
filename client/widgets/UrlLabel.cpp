/*
 * Implements a clickable link label. A left-button press turns it dark magenta. A release that
 * follows such a press and ends inside the label opens the link and emits aberto. Opening goes
 * through one process-wide function that setAbridor can replace; when none is set, the link is
 * parsed with QUrl::fromUserInput and handed to QDesktopServices.
 */
#include "widgets/UrlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

namespace orv {

namespace {

std::function<bool(const QString&)>& abridor()
{
    // Shared by every label, and empty until setAbridor sets it.
    static std::function<bool(const QString&)> a;
    return a;
}

bool abre(const QString& link)
{
    if (auto& a = abridor()) return a(link);
    const QUrl url = QUrl::fromUserInput(link);
    // An invalid URL is never passed to the desktop; abre then returns false.
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace

void TUrlLabel::setAbridor(std::function<bool(const QString&)> a)
{
    abridor() = std::move(a);
}

TUrlLabel::TUrlLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Plain text keeps a caption that looks like HTML from being rendered as markup.
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    pinta();
}

QString TUrlLabel::link() const
{
    return url_.trimmed().isEmpty() ? text() : url_;
}

void TUrlLabel::pinta()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, pressionado_ ? QColor(Qt::darkMagenta) : QColor(Qt::blue));
    setPalette(p);
}

void TUrlLabel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        pressionado_ = true;
        pinta();
    }
    QLabel::mousePressEvent(e);
}

void TUrlLabel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool clique = e->button() == Qt::LeftButton && pressionado_;
    if (e->button() == Qt::LeftButton) {
        pressionado_ = false;
        pinta();
    }
    QLabel::mouseReleaseEvent(e);
    // Releasing outside the label cancels the click. aberto is emitted whatever abre returned.
    if (clique && rect().contains(e->position().toPoint())) {
        const QString l = link();
        abre(l);
        emit aberto(l);
    }
}

void TUrlLabel::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuUrlLabel"));
    QAction* copiar = menu.addAction(QStringLiteral("Copy"));
    // The caption is copied, not link(), even when a url is set.
    connect(copiar, &QAction::triggered, this, [this] { QApplication::clipboard()->setText(text()); });
    menu.exec(e->globalPos());
}

} // namespace orv
