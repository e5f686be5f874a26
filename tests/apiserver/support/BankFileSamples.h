#pragma once
// Collection return files made by the tests: fixed-width records with fields at their columns.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace orv::test {

// A fixed-width record: blanks, with fields put at their 1-based columns.
struct Record
{
    QString s;
    explicit Record(int width) : s(width, u' ') {}
    Record& put(int start, const QString& v)
    {
        s.replace(start - 1, v.size(), v);
        return *this;
    }
    Record& num(int start, int width, qint64 v) { return put(start, QString::number(v).rightJustified(width, u'0')); }
};

// A CNAB 240 return: file header, lot header, T+U per title, lot and file trailers.
struct Titulo
{
    const char* nosso;
    const char* doc;
    const char* ocorrencia;
    qint64 face, juros, desconto, pago, liquido, tarifa;
    const char* vencimento;
    const char* pagamento;
    const char* credito;
};

inline QByteArray cnab240(const std::vector<Titulo>& titulos, bool retorno = true, bool trailer = true)
{
    QStringList l;
    l << Record(240).put(1, "341").put(4, "0000").put(8, "0").put(53, "01234").put(59, "000000056789")
             .put(143, retorno ? "2" : "1").put(144, "02032026").s;
    l << Record(240).put(1, "341").put(4, "0001").put(8, "1").put(9, "T").s;
    for (const Titulo& t : titulos) {
        l << Record(240).put(1, "341").put(4, "0001").put(8, "3").put(14, "T").put(16, t.ocorrencia)
                 .put(38, t.nosso).put(59, t.doc).put(74, t.vencimento).num(82, 15, t.face)
                 .put(149, "CLIENTE PAGADOR LTDA").num(199, 15, t.tarifa).s;
        l << Record(240).put(1, "341").put(4, "0001").put(8, "3").put(14, "U").put(16, t.ocorrencia)
                 .num(18, 15, t.juros).num(33, 15, t.desconto).num(48, 15, 0).num(78, 15, t.pago)
                 .num(93, 15, t.liquido).put(138, t.pagamento).put(146, t.credito).s;
    }
    l << Record(240).put(1, "341").put(4, "0001").put(8, "5").s;
    if (trailer) l << Record(240).put(1, "341").put(4, "9999").put(8, "9").s;
    return l.join("\r\n").toLatin1() + "\r\n";
}

} // namespace orv::test
