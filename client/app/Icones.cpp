/*
 * Draws every icon and the logo with QPainter at run time rather than loading image files. Icone
 * paints one vector figure, chosen by name in desenha on a 32 x 32 grid, into four pixmap sizes of
 * a single QIcon. Logo paints a gradient drop crossed by a rising line and, on request, the
 * wordmark below it. GaranteFotoPadrao renders that logo onto a white JPEG, but only when the file
 * is not already there. No state is shared between calls: each one builds its own painter and
 * pixmap.
 */
#include "app/Icones.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtMath>

namespace orv {

namespace {

// The first matching test wins, so "usuario" and "cadastros" share the person figure and only
// "cadastros" adds the frame around it. The pen width of 2.4 is in grid units, so its pixel width
// follows the scale Icone sets.
void desenha(QPainter& p, const QString& nome, const QColor& cor)
{
    // Drawn on a 32 x 32 grid.
    QPen pen(cor, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (nome == QLatin1String("menu")) {
        for (int y : {9, 16, 23})
            p.drawLine(QPointF(6, y), QPointF(26, y));
    } else if (nome == QLatin1String("cadastros") || nome == QLatin1String("usuario")) {
        p.drawEllipse(QPointF(16, 11), 5, 5);
        QPainterPath corpo;
        corpo.moveTo(6, 27);
        corpo.cubicTo(6, 18, 26, 18, 26, 27);
        p.drawPath(corpo);
        if (nome == QLatin1String("cadastros")) p.drawRoundedRect(QRectF(3, 3, 26, 26), 4, 4);
    } else if (nome == QLatin1String("financeiro")) {
        p.drawEllipse(QPointF(16, 16), 12, 12);
        QFont f = p.font();
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("$"));
    } else if (nome == QLatin1String("ferramentas")) {
        p.drawLine(QPointF(9, 23), QPointF(20, 12));
        p.drawEllipse(QPointF(22, 10), 5, 5);
        p.drawLine(QPointF(6, 26), QPointF(9, 23));
    } else if (nome == QLatin1String("relatorios") || nome == QLatin1String("lista") ||
               nome == QLatin1String("historico")) {
        QPainterPath folha;
        folha.moveTo(8, 4);
        folha.lineTo(20, 4);
        folha.lineTo(25, 9);
        folha.lineTo(25, 28);
        folha.lineTo(8, 28);
        folha.closeSubpath();
        p.drawPath(folha);
        for (int y : {12, 17, 22})
            p.drawLine(QPointF(12, y), QPointF(21, y));
    } else if (nome == QLatin1String("filial")) {
        p.drawRect(QRectF(6, 10, 12, 18));
        p.drawRect(QRectF(18, 16, 8, 12));
        for (int y : {14, 19, 24})
            p.drawLine(QPointF(10, y), QPointF(14, y));
        p.drawLine(QPointF(4, 28), QPointF(28, 28));
    } else if (nome == QLatin1String("sobre")) {
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.drawLine(QPointF(16, 14), QPointF(16, 23));
        p.setBrush(cor);
        p.drawEllipse(QPointF(16, 9.5), 1.2, 1.2);
    } else if (nome == QLatin1String("manual")) {
        p.drawRoundedRect(QRectF(7, 4, 18, 24), 2, 2);
        p.drawLine(QPointF(11, 4), QPointF(11, 28));
        p.drawLine(QPointF(14, 11), QPointF(21, 11));
    } else if (nome == QLatin1String("atualizacao")) {
        // Angles are in sixteenths of a degree. The arc starts at 30 degrees and runs 300, which
        // leaves a 60-degree gap at the upper right where the next two lines draw the arrowhead.
        p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 300 * 16);
        p.drawLine(QPointF(24, 5), QPointF(25, 11));
        p.drawLine(QPointF(25, 11), QPointF(19, 11));
    } else if (nome == QLatin1String("configuracao")) {
        for (int i = 0; i < 8; ++i) {
            // Eight spokes 45 degrees apart, each from radius 8 to radius 12. For i = 2, a = pi/2,
            // which gives the spoke from (16, 24) to (16, 28); that is the lowest one, since y
            // grows downwards.
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(16 + 8 * qCos(a), 16 + 8 * qSin(a)),
                       QPointF(16 + 12 * qCos(a), 16 + 12 * qSin(a)));
        }
        p.drawEllipse(QPointF(16, 16), 8, 8);
        p.drawEllipse(QPointF(16, 16), 3, 3);
    } else if (nome == QLatin1String("sair")) {
        p.drawLine(QPointF(13, 6), QPointF(6, 6));
        p.drawLine(QPointF(6, 6), QPointF(6, 26));
        p.drawLine(QPointF(6, 26), QPointF(13, 26));
        p.drawLine(QPointF(12, 16), QPointF(27, 16));
        p.drawLine(QPointF(21, 10), QPointF(27, 16));
        p.drawLine(QPointF(21, 22), QPointF(27, 16));
    } else if (nome == QLatin1String("ok")) {
        // "ok" and "fechar" ignore 'cor': they use a fixed green or red with a thicker 3.2 pen.
        QPen verde(QColor(0x2e, 0x9d, 0x47), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(verde);
        p.drawLine(QPointF(6, 17), QPointF(13, 24));
        p.drawLine(QPointF(13, 24), QPointF(26, 8));
    } else if (nome == QLatin1String("fechar")) {
        QPen vermelho(QColor(0xc6, 0x28, 0x28), 3.2, Qt::SolidLine, Qt::RoundCap);
        p.setPen(vermelho);
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
    } else if (nome == QLatin1String("senha")) {
        p.drawEllipse(QPointF(11, 16), 6, 6);
        p.drawLine(QPointF(17, 16), QPointF(28, 16));
        p.drawLine(QPointF(24, 16), QPointF(24, 21));
        p.drawLine(QPointF(28, 16), QPointF(28, 20));
    } else {
        // Any name not listed above gives a filled dot of radius 4 in 'cor'.
        p.setBrush(cor);
        p.drawEllipse(QPointF(16, 16), 4, 4);
    }
}

} // namespace

QIcon Icone(const QString& nome, const QColor& cor)
{
    QIcon icone;
    // One pixmap per size lets QIcon pick the nearest one instead of stretching a single bitmap.
    // Scaling by tam / 32 maps the grid onto each size: at 24 the factor is 0.75, so the 2.4 pen
    // becomes 1.8 pixels.
    for (int tam : {16, 24, 32, 48}) {
        QPixmap pm(tam, tam);
        // A transparent fill means only the strokes show over the menu background.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(tam / 32.0, tam / 32.0);
        desenha(p, nome, cor);
        p.end();
        icone.addPixmap(pm);
    }
    return icone;
}

QPixmap Logo(int largura, bool comTexto)
{
    // With the wordmark the picture is four thirds as wide as it is tall, so 320 gives a height of
    // 240. The 100-unit drawing is then scaled by 240 * 0.62 / 100 = 1.488, which leaves the lower
    // part for the text. Without the wordmark the scale is 0.9 of the height.
    const int altura = comTexto ? largura * 3 / 4 : largura;
    QPixmap pm(largura, altura);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = (comTexto ? altura * 0.62 : altura * 0.9) / 100.0;
    p.save();
    // The drop spans x from 0 to 70 in its own units, so shifting by 35 * s puts x 35 in the
    // middle of the picture. At width 320 and s 1.488 the shift is 160 - 52.1 = 107.9.
    p.translate(largura / 2.0 - 35 * s, altura * 0.04);
    p.scale(s, s);
    // A dew drop over a rising line: savings growing.
    QPainterPath gota;
    gota.moveTo(35, 0);
    gota.cubicTo(50, 30, 70, 48, 70, 68);
    // From (70, 68) the arc sweeps 180 degrees clockwise round the bottom to (0, 68), so the drop
    // ends at y 103. At width 320 that lands at 9.6 + 103 * 1.488, about 163, which is where the
    // text band starting at 0.68 * 240 = 163.2 begins.
    gota.arcTo(QRectF(0, 33, 70, 70), 0, -180);
    gota.cubicTo(0, 48, 20, 30, 35, 0);
    QLinearGradient g(0, 0, 70, 100);
    g.setColorAt(0, QColor(0x6f, 0xc8, 0xf2));
    g.setColorAt(1, QColor(0x1d, 0x5f, 0xa8));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawPath(gota);
    QPen linha(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(linha);
    p.setBrush(Qt::NoBrush);
    QPolygonF l;
    l << QPointF(14, 80) << QPointF(28, 66) << QPointF(38, 74) << QPointF(56, 52);
    p.drawPolyline(l);
    // Restoring drops the drawing's translation and scale, so the text is placed in plain pixels.
    p.restore();
    if (comTexto) {
        QFont f(QStringLiteral("Liberation Sans"));
        // The font is a sixth of the height, with 10 pixels as the floor: a height of 240 gives
        // 40.
        f.setPixelSize(qMax(10, altura / 6));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1d, 0x5f, 0xa8));
        p.drawText(QRectF(0, altura * 0.68, largura, altura * 0.32), Qt::AlignCenter,
                   QStringLiteral("Orvalis"));
    }
    p.end();
    return pm;
}

bool GaranteFotoPadrao(const QString& pasta)
{
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("foto1.jpg"));
    // An existing file is kept whatever it contains.
    if (QFileInfo::exists(arquivo)) return true;
    QImage foto(600, 450, QImage::Format_RGB32);
    foto.fill(Qt::white);
    QPainter p(&foto);
    // Logo(320) is 320 x 240, and (140, 105) centres it: (600 - 320) / 2 and (450 - 240) / 2.
    p.drawPixmap(140, 105, Logo(320));
    p.end();
    // QSaveFile writes to a temporary file and only commit() moves it into place. A failed open or
    // encode therefore returns false without leaving a partial foto1.jpg behind. The 92 is the
    // JPEG quality.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || !foto.save(&f, "JPG", 92)) return false;
    return f.commit();
}

} // namespace orv
