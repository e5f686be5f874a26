#pragma once
// The program's pictures, drawn in code: menu and button icons and the product logo.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace orv {

// Names: "menu", "cadastros", "financeiro", "ferramentas", "relatorios", "filial", "sobre",
// "manual", "atualizacao", "configuracao", "sair", "ok", "fechar", "usuario", "senha",
// "historico", "lista". An unknown name gives a plain dot.
QIcon Icone(const QString& nome, const QColor& cor = QColor(0x2b, 0x57, 0x9a));
// The product logo (drop and wordmark), 'largura' pixels wide.
QPixmap Logo(int largura, bool comTexto = true);
// The main-window picture every installation starts with: writes the logo as 'foto1.jpg' in
// 'pasta' when no file of that name is there (an existing one is never replaced). True when the
// file is there afterwards.
bool GaranteFotoPadrao(const QString& pasta);

} // namespace orv
