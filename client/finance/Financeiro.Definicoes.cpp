/*
 * Builds once, on first use, the two DefinicaoConta instances that let the shared receivable and
 * payable forms run on either table. It also declares a record's fields from either one.
 * montaReceber and montaPagar fill the same members with T06 or T07 names, FLAGs, texts, action
 * names and form names, and with the validation unit's functions and step variable. Members a
 * definition leaves unset keep their empty defaults: payables have no receipt form and no interest
 * hint, and only payables have a cheque field. The editors test those members for emptiness before
 * using them.
 */
#include "finance/Financeiro.Definicoes.h"

#include "finance/FuncTAB_APAGAR.h"
#include "finance/FuncTAB_ARECEB.h"

namespace orv {

namespace {

// The columns of the open-entries browse. The first, "*", shows the qSelecao mark that the batch
// settlement filters on. The partner column takes the partner-name field, with its caption and
// width passed in.
QList<GridColumn> colunasAbertas(const DefinicaoConta& d, const QString& tituloParceiro, int larguraParceiro,
                                 int larguraDoc)
{
    const auto centro = Qt::AlignHCenter;
    return {
        {QStringLiteral("qSelecao"), QStringLiteral("*"), 50, centro},
        {d.campo("NumTitulo"), QStringLiteral("No.Lcto."), 60},
        {d.campoNomeParceiro, tituloParceiro, larguraParceiro},
        {d.campo("Emissao"), QStringLiteral("Emissão"), 90, centro},
        {d.campo("Vencimento"), QStringLiteral("Vencimento"), 90, centro},
        {d.campo("Documento"), QStringLiteral("Doc."), larguraDoc, centro},
        {d.campo("Parcela"), QStringLiteral("Parcela"), 60, centro},
        {d.campo("Total"), QStringLiteral("Valor"), 90},
    };
}

DefinicaoConta montaReceber()
{
    DefinicaoConta d;
    d.pagar = false;
    d.prefixo = QStringLiteral("T06");
    d.campoChave = QStringLiteral("T06_NumTitulo");
    d.campoParceiro = QStringLiteral("T06_NumCliente");
    d.campoNomeParceiro = QStringLiteral("T04_Cliente");
    d.campoQuitado = QStringLiteral("T06_Recebido");
    // The open-entries FLAG. The batch and settled-entries FLAGs below are the same number for
    // receivables, while payables use three distinct values.
    d.flag = 6;
    d.flagLote = 56;
    d.flagQuitadas = 56;
    d.tipoPlano = QStringLiteral("1");
    d.rotuloPlano = QStringLiteral("Plano de Contas de Receita");
    d.msgParceiroVazio = QStringLiteral("O nome do cliente precisa ser informado.");
    d.msgQuitadoZero = QStringLiteral("O valor recebido precisa ser maior que zero.");
    d.rotuloQuitado = QStringLiteral("Valor Recebido");
    d.nomeQuitado = QStringLiteral("frRecebido");
    d.perguntaParcial =
        QStringLiteral("O valor recebido é menor que o valor total.\rConfirma o recebimento parcial ?\r"
                       "(A diferença será cadastrada em novo lançamento)");
    // Only receivables set this hint; MontaConta adds the tooltip only when the text is not empty.
    d.dicaJuros = QStringLiteral("Para informar um desconto, insira o sinal de menos (-) antes do valor.");
    d.promptAbertas = QStringLiteral("Informe o no. do lançamento ou as iniciais do cliente");
    d.captionLote = QStringLiteral("Quitação Múltipla de Contas a Receber");
    d.captionAbertas = QStringLiteral("Contas a Receber");
    d.colunasAbertas = colunasAbertas(d, QStringLiteral("Cliente"), 240, 70);
    d.acaoInclui = QStringLiteral("FIN_ContaReceber_Inc");
    d.acaoAltera = QStringLiteral("FIN_ContaReceber_Alt");
    d.acaoExclui = QStringLiteral("FIN_ContaReceber_Exc");
    d.acaoQuita = QStringLiteral("FIN_ContaReceber_Qui");
    d.acaoImprime = QStringLiteral("REL5_RelacaoContasReceber");
    d.dicaImprime = QStringLiteral("Imprime a relação das contas a receber.");
    d.classeListagem = QStringLiteral("TFormT06_ARECEB_Relat1");
    // With no receipt class, as for payables, the single settlement offers no receipt.
    d.classeRecibo = QStringLiteral("TFormT06_ARECEB_Recibo");
    d.formExclui = QStringLiteral("FormT06_ARECEB_Exclui");
    d.formInclui = QStringLiteral("FormT06_ARECEB_Inclui");
    d.formAltera = QStringLiteral("FormT06_ARECEB_Altera");
    d.formQuita1 = QStringLiteral("FormT06_ARECEB_Quita1");
    d.formQuita2 = QStringLiteral("FormT06_ARECEB_Quita2");
    // Every editor calls these through preparaQuitacao or the editor's validation without a null
    // check, so both definitions must set them.
    d.ValidaRegistro = FuncTAB_ARECEB::ValidaRegistro;
    d.ValidaQuitacao = FuncTAB_ARECEB::ValidaQuitacao;
    d.vEtapa = &FuncTAB_ARECEB::vEtapa;
    return d;
}

DefinicaoConta montaPagar()
{
    DefinicaoConta d;
    d.pagar = true;
    d.prefixo = QStringLiteral("T07");
    d.campoChave = QStringLiteral("T07_NumTitulo");
    d.campoParceiro = QStringLiteral("T07_NumFornec");
    d.campoNomeParceiro = QStringLiteral("T05_Fornecedor");
    d.campoQuitado = QStringLiteral("T07_Pago");
    // Only payables set the cheque field. DeclaraCamposConta and MontaConta add the cheque field
    // and box only when this name is not empty.
    d.campoCheque = QStringLiteral("T07_Cheque");
    d.flag = 7;
    d.flagLote = 7;
    d.flagQuitadas = 57;
    d.tipoPlano = QStringLiteral("0");
    d.rotuloPlano = QStringLiteral("Plano de Contas");
    d.msgParceiroVazio = QStringLiteral("O nome do fornecedor precisa ser informado.");
    d.msgQuitadoZero = QStringLiteral("O valor pago precisa ser maior que zero.");
    d.rotuloQuitado = QStringLiteral("Valor Pago");
    d.nomeQuitado = QStringLiteral("frPago");
    d.perguntaParcial =
        QStringLiteral("O valor pago é menor que o valor total.\rConfirma o pagamento parcial ?\r"
                       "(A diferença será cadastrada em um novo lançamento)");
    d.promptAbertas = QStringLiteral("Informe o no. do lançamento ou as iniciais do fornec.");
    d.captionLote = QStringLiteral("Quitação Múltipla de Contas a Pagar");
    d.captionAbertas = QStringLiteral("Contas a Pagar");
    d.colunasAbertas = colunasAbertas(d, QStringLiteral("Fornecedor"), 250, 64);
    d.acaoInclui = QStringLiteral("FIN_ContaPagar_Inc");
    d.acaoAltera = QStringLiteral("FIN_ContaPagar_Alt");
    d.acaoExclui = QStringLiteral("FIN_ContaPagar_Exc");
    d.acaoQuita = QStringLiteral("FIN_ContaPagar_Qui");
    d.acaoImprime = QStringLiteral("REL5_RelacaoContasPagar");
    d.dicaImprime = QStringLiteral("Imprime a relação das contas a pagar.");
    d.classeListagem = QStringLiteral("TFormT07_APAGAR_Relat1");
    d.formExclui = QStringLiteral("FormT07_APAGAR_Exclui");
    d.formInclui = QStringLiteral("FormT07_APAGAR_Inclui");
    d.formAltera = QStringLiteral("FormT07_APAGAR_Altera");
    d.formQuita1 = QStringLiteral("FormT07_APAGAR_Quita1");
    d.formQuita2 = QStringLiteral("FormT07_APAGAR_Quita2");
    d.ValidaRegistro = FuncTAB_APAGAR::ValidaRegistro;
    d.ValidaQuitacao = FuncTAB_APAGAR::ValidaQuitacao;
    d.vEtapa = &FuncTAB_APAGAR::vEtapa;
    return d;
}

} // namespace

// Built on the first call, and the initialisation of a function-local static is thread-safe. The
// reference stays valid for the rest of the program.
const DefinicaoConta& ContaReceber()
{
    static const DefinicaoConta d = montaReceber();
    return d;
}

const DefinicaoConta& ContaPagar()
{
    static const DefinicaoConta d = montaPagar();
    return d;
}

// Fields are added in a fixed order, with qParcelas and qPeriodic between the history lines and
// the partner name only when 'parcelas' is true. Amounts are Money, keys are Integer, and the text
// sizes are 10, 60 and 50.
void DeclaraCamposConta(MemTable& t, const DefinicaoConta& d, bool parcelas)
{
    t.addField(d.campo("NumTitulo"), FieldType::Integer);
    t.addField(d.campo("NumFilial"), FieldType::Integer);
    t.addField(d.campoParceiro, FieldType::Integer);
    t.addField(d.campo("NumPlano"), FieldType::Integer);
    t.addField(d.campo("NumCC"), FieldType::Integer);
    t.addField(d.campo("NumBanco"), FieldType::Integer);
    t.addField(d.campo("Emissao"), FieldType::Date);
    t.addField(d.campo("Vencimento"), FieldType::Date);
    t.addField(d.campo("Quitacao"), FieldType::Date);
    t.addField(d.campo("Documento"), FieldType::String, 10);
    t.addField(d.campo("Valor"), FieldType::Money);
    t.addField(d.campo("Juros"), FieldType::Money);
    t.addField(d.campo("Total"), FieldType::Money);
    t.addField(d.campoQuitado, FieldType::Money);
    t.addField(d.campo("OrigParcial"), FieldType::Integer);
    t.addField(d.campo("Parcela"), FieldType::String, 10);
    t.addField(d.campo("Obs1"), FieldType::String, 60);
    t.addField(d.campo("Obs2"), FieldType::String, 60);
    if (parcelas) {
        t.addField(QStringLiteral("qParcelas"), FieldType::Integer);
        t.addField(QStringLiteral("qPeriodic"), FieldType::Integer);
    }
    t.addField(d.campoNomeParceiro, FieldType::String, 50);
    if (!d.campoCheque.isEmpty()) t.addField(d.campoCheque, FieldType::Integer);
    // The stored row's change counter: an edit sends back the one it read.
    t.addField(d.campo("Versao"), FieldType::Integer);
}

} // namespace orv
