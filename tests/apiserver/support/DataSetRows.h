#pragma once
// Building the one-row and whole-table documents the client sends, for the data-set suites.
#include "dataset/MemTable.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orv::test {

struct Value
{
    QString field;
    FieldType type;
    QVariant value; // invalid = null
    int size = 0;
};

// A table with one field per value and one row holding them.
inline std::unique_ptr<MemTable> oneRow(std::initializer_list<Value> values)
{
    auto t = std::make_unique<MemTable>();
    for (const Value& v : values)
        t->addField(v.field, v.type, v.size ? v.size : (v.type == FieldType::String ? 100 : 0));
    t->open();
    t->append();
    for (const Value& v : values) {
        if (v.value.isValid()) t->fieldByName(v.field)->setValue(v.value);
    }
    t->post();
    return t;
}

// The names of a table's fields with their types, for comparing answers' structures.
inline std::vector<std::pair<QString, FieldType>> structureOf(const MemTable& t)
{
    std::vector<std::pair<QString, FieldType>> s;
    for (int i = 0; i < t.fieldCount(); ++i)
        s.push_back({t.fieldDef(i).name, t.fieldDef(i).type});
    return s;
}

} // namespace orv::test
