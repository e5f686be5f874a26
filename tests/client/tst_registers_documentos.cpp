// CPF/CNPJ and e-mail checks of the client and supplier registers.
#include "server/FuncSIS_FERRAM.h"

#include <QtTest>

using namespace orv;

class TstDocumentos : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs raw text with the verdict ValidaCNPJCPF must give, so a change to stripping,
    // digit counts or check digits shows up here as a named row.
    void cnpjCpf_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // Dots, hyphens and slashes are ignored, so the punctuated and bare forms of the same CPF
        // must agree.
        QTest::newRow("cpf pontuado") << "111.111.111-11" << true;
        QTest::newRow("cpf sem pontuacao") << "11111111111" << true;
        QTest::newRow("cpf digito errado") << "111.111.111-12" << false;
        // QString(11, QChar('0' + d)) builds "00000000000" through "99999999999", and all ten rows
        // expect true, so no rule rejects a repeated digit.
        for (int d = 0; d <= 9; ++d)
            QTest::addRow("cpf repetido %d", d) << QString(11, QChar('0' + d)) << true;
        QTest::newRow("cpf real") << "529.982.247-25" << true;
        QTest::newRow("cpf real dv2 errado") << "529.982.247-26" << false;
        QTest::newRow("cpf real dv1 errado") << "529.982.247-35" << false;
        // The adjacent literals join into one 14-digit string that goes through the CNPJ rule; the
        // two rows differ only in the last check digit.
        QTest::newRow("cnpj uns 80") << "111111111111" "80" << true;
        QTest::newRow("cnpj uns 81") << "111111111111" "81" << false;
        QTest::newRow("cnpj zeros") << QString(14, '0') << true;
        QTest::newRow("cnpj pontuado") << "11.222.333/0001-81" << true;
        QTest::newRow("cnpj pontuado errado") << "11.222.333/0001-82" << false;
        // Text with no digits left after stripping passes, just as the empty string does.
        QTest::newRow("so pontuacao") << "../-  /" << true;
        QTest::newRow("vazio") << "" << true;
        // Any digit count other than 11 or 14 fails, whatever the digits are.
        QTest::newRow("12 digitos") << "123456789012" << false;
        QTest::newRow("13 digitos") << "1234567890123" << false;
        QTest::newRow("10 digitos") << "1234567890" << false;
        // Letters and spaces are dropped along with punctuation, which leaves the eleven CPF
        // digits.
        QTest::newRow("letras ignoradas") << "CPF 111.111.111-11" << true;
        // Fifteen digits fail even though the first fourteen are the valid "cnpj uns 80" number,
        // so extra digits are not cut off.
        QTest::newRow("15 digitos") << "111111111111800" << false;
    }
    void cnpjCpf()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        QCOMPARE(ValidaCNPJCPF(texto), valido);
    }

    // The halves take digits only; counts other than their own fail, none passes.
    void metades()
    {
        // Empty input passes both halves, which matches the combined check's empty row.
        QVERIFY(ValidaCPF(""));
        QVERIFY(ValidaCNPJ(""));
        // Each half refuses the other half's length: fourteen digits to the CPF half and eleven to
        // the CNPJ half.
        QVERIFY(!ValidaCPF("11111111111111"));
        QVERIFY(!ValidaCNPJ("11111111111"));
        QVERIFY(ValidaCPF("52998224725"));
        QVERIFY(ValidaCNPJ("11222333000181"));
    }

    void email_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valido");
        // One character after the final dot is enough, and even none passes.
        QTest::newRow("minimo com texto depois do ponto") << "a@bc.d" << true;
        QTest::newRow("minimo sem texto depois do ponto") << "a@bc." << true;
        QTest::newRow("comum") << "fulano@empresa.com.br" << true;
        // Surrounding spaces and capital letters do not cause a refusal.
        QTest::newRow("maiusculas e espacos") << "  Fulano@Empresa.COM " << true;
        QTest::newRow("sem arroba") << "fulano.empresa.com" << false;
        QTest::newRow("arroba primeiro") << "@empresa.com" << false;
        QTest::newRow("um caractere antes do ponto") << "a@b.com" << false;
        QTest::newRow("sem ponto depois da arroba") << "fulano@empresa" << false;
        QTest::newRow("nada depois da arroba") << "fulano@" << false;
        QTest::newRow("ponto logo depois da arroba") << "fulano@.com" << false;
        // A dot before the at sign does not satisfy the rule; only a dot after it counts.
        QTest::newRow("ponto antes da arroba apenas") << "ful.ano@empresa" << false;
        // Only the first at sign is examined, so a second one further on is accepted.
        QTest::newRow("segunda arroba nao verificada") << "a@bc@d.e" << true;
        // Empty input fails here, unlike the empty document number above.
        QTest::newRow("vazio") << "" << false;
    }
    void email()
    {
        QFETCH(QString, email);
        QFETCH(bool, valido);
        QCOMPARE(ValidaEmail(email), valido);
    }
};

QTEST_GUILESS_MAIN(TstDocumentos)
#include "tst_registers_documentos.moc"
