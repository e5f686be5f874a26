#pragma once
// TFormT06_ARECEB_Recibo: the receipt, one or two per A4 page, typed by hand or filled from a
// received entry (BotaoConsulta), with the amount in figures and in words.
//
// Callers that print the receipt of an entry set the fields before exec(): Preenche(...), or
// the properties "nome", "valor" (orv::Money or its wire text), "referente", "referente1",
// "data" (QDate) and "documento" through the form registry without including this header.
#include "Money.h"
#include "reports/FormModelo.Relatorio.h"

#include <QDate>

class QCheckBox;
class QLineEdit;

namespace orv {

class DBCalcEdit;
class DBDateEdit;

class TFormT06_ARECEB_Recibo : public TModeloRelatorio
{
    Q_OBJECT
    Q_PROPERTY(QString nome READ nome WRITE setNome)
    Q_PROPERTY(QVariant valor READ valorVariant WRITE setValorVariant)
    Q_PROPERTY(QString referente READ referente WRITE setReferente)
    Q_PROPERTY(QString referente1 READ referente1 WRITE setReferente1)
    Q_PROPERTY(QDate data READ data WRITE setData)
    Q_PROPERTY(QString documento READ documento WRITE setDocumento)
public:
    explicit TFormT06_ARECEB_Recibo(QWidget* parent = nullptr);

    QLineEdit* frEmitente;
    QLineEdit* frCNPJ;
    QLineEdit* frCidade;
    QPushButton* BotaoConsulta;
    QLineEdit* frNome;
    DBCalcEdit* frValor;
    QLineEdit* frReferente;
    QLineEdit* frReferente1;
    DBDateEdit* frData;
    QLineEdit* frObs1;
    QLineEdit* frObs2;
    QCheckBox* Check2Recibos;

    // Prefill from an entry: a non-empty document number gives "Documento <n>" as observation.
    void Preenche(const QString& nome, Money valor, const QString& referente, const QString& referente1,
                  const QDate& data, const QString& documento = {});

    void FormActivate();
    void BotaoConsultaClick();
    bool Validacao() override;
    void BotaoExcelClick() override {}
    void ppReport1BeforePrint(rel::Relatorio& r) override;
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);

    QString nome() const;
    void setNome(const QString& v);
    QVariant valorVariant() const;
    void setValorVariant(const QVariant& v);
    QString referente() const;
    void setReferente(const QString& v);
    QString referente1() const;
    void setReferente1(const QString& v);
    QDate data() const;
    void setData(const QDate& d);
    QString documento() const { return documento_; }
    void setDocumento(const QString& d);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString documento_;
};

} // namespace orv
