// Any text as a filter expression over a small table: applied or refused with an error.
#include "dataset/MemTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and never freed, so every input runs against the same five rows, in which row 2's
    // name stays null.
    static orv::MemTable* t = [] {
        auto* m = new orv::MemTable;
        m->addField(QStringLiteral("T04_NumCliente"), orv::FieldType::Integer);
        m->addField(QStringLiteral("T04_Nome"), orv::FieldType::String, 40);
        m->addField(QStringLiteral("T04_Desativado"), orv::FieldType::Boolean);
        m->addField(QStringLiteral("T04_Valor"), orv::FieldType::Money);
        m->addField(QStringLiteral("T04_Data"), orv::FieldType::Date);
        m->open();
        for (int i = 0; i < 5; ++i) {
            m->append();
            m->field(0)->setAsInteger(i);
            if (i != 2) m->field(1)->setAsString(QStringLiteral("Nome %1").arg(i));
            m->field(2)->setAsBoolean(i % 2);
            m->field(3)->setAsMoney(orv::Money::fromUnits(i * 12345));
            m->field(4)->setAsDate(QDate(2024, 1, 1 + i));
            m->post();
        }
        return m;
    }();
    // Clears any filtering left by the previous input before the new text is set.
    t->setFiltered(false);
    try {
        t->setFilter(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
        t->setFiltered(true);
        // Walks the rows the filter keeps, so the expression is evaluated on each row; only
        // orv::Error is caught as a refusal, and anything else escapes to the fuzzer.
        for (t->first(); !t->eof(); t->next())
            (void)t->field(0)->asInteger();
    } catch (const orv::Error&) {
    }
    return 0;
}
