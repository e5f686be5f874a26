/*
 * Shows a borderless, always-on-top message window for a success text. AbreForm builds it, places
 * it relative to the main window or the primary screen, and shows it. showEvent then animates it
 * from a 2×2 square at its centre to that place over one second. When the animation finishes it
 * starts a one-shot one-second timer, whose close() also deletes the window. resizeEvent rebuilds
 * the rounded mask at each animation step.
 */
#include "server/SIS_FERRAM.Mensag.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {
constexpr int kLargura = 400;
constexpr int kAltura = 40;
constexpr int kRaio = 40;
const QColor kAzulCeu(166, 202, 240);
} // namespace

TFormMensagem::TFormMensagem(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormMensagem"));
    // Shown without activation and without focus: a message that takes the keyboard swallowed
    // the first letters of the next record typed at once after a save.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Together with the timer's close(), this frees the window, so callers must not keep the
    // pointer past about two seconds.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    resize(kLargura, kAltura);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 0, 8, 0);
    frMensagem = new QLabel(this);
    frMensagem->setObjectName(QStringLiteral("frMensagem"));
    frMensagem->setAlignment(Qt::AlignCenter);
    QFont f = frMensagem->font();
    f.setBold(true);
    frMensagem->setFont(f);
    frMensagem->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    lay->addWidget(frMensagem);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        close();
    });
}

TFormMensagem* TFormMensagem::AbreForm(const QString& mensagem, QWidget* principal)
{
    auto* f = new TFormMensagem(principal);
    TFormMensagem& form = *f;
    form.frMensagem->setText(mensagem);
    QRect ref;
    // With no visible main window, the primary screen's free area is the reference.
    if (principal && principal->isVisible())
        ref = principal->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        ref = s->availableGeometry();
    // Centred and moved 150 pixels right, 100 above the bottom: a 1000×800 reference at (0,0)
    // gives x = 300 + 150 = 450, y = 700.
    form.final_ = QRect(ref.left() + (ref.width() - kLargura) / 2 + 150, ref.top() + ref.height() - 100,
                        kLargura, kAltura);
    form.setGeometry(form.final_);
    form.show();
    return f;
}

void TFormMensagem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window shown without AbreForm has no target yet, so its current geometry becomes the
    // animation's end.
    if (final_.isNull()) final_ = geometry();
    // Unfolds from the centre over a second; the timer runs once the window is whole.
    auto* anim = new QPropertyAnimation(this, "geometry", this);
    anim->setDuration(1000);
    const QPoint c = final_.center();
    anim->setStartValue(QRect(c.x() - 1, c.y() - 1, 2, 2));
    anim->setEndValue(final_);
    // The display timer starts only when the window reaches full size.
    connect(anim, &QPropertyAnimation::finished, Timer1, qOverload<>(&QTimer::start));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFormMensagem::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Rounded corners without relying on a compositor.
    QBitmap mascara(size());
    mascara.fill(Qt::color0);
    QPainter p(&mascara);
    p.setBrush(Qt::color1);
    p.setPen(Qt::NoPen);
    // The radius never exceeds half the smaller side: 20 at full 400×40, 1 at the 2×2 start.
    const int r = qMin(kRaio / 2, qMin(width(), height()) / 2);
    p.drawRoundedRect(rect(), r, r);
    p.end();
    setMask(mascara);
}

void TFormMensagem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kAzulCeu);
}

} // namespace orv
