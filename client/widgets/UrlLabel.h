#pragma once
// TUrlLabel: a link label. Blue and underlined with a hand cursor, purple while the left button is
// held on it; a click opens its link with the desktop's default handler (the url when set, else
// the caption); its context menu has "Copy", which copies the caption.
#include <QLabel>
#include <functional>

namespace orv {

class TUrlLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl)
public:
    explicit TUrlLabel(const QString& caption = {}, QWidget* parent = nullptr);

    QString url() const { return url_; }
    void setUrl(const QString& url) { url_ = url; }
    // What a click opens.
    QString link() const;
    bool pressionado() const { return pressionado_; }

    // How links are opened (tests replace it); the default opens with the desktop.
    static void setAbridor(std::function<bool(const QString&)> abridor);

signals:
    void aberto(const QString& link);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void pinta();
    QString url_;
    bool pressionado_ = false;
};

} // namespace orv
