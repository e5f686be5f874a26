#pragma once
// Filter expressions of the in-memory table, compiled once into a small tree and evaluated per
// row straight on the column storage:
//   field names (any letter case, or [Name With Spaces]), integer/decimal numbers, 'text' (''
//   escapes a quote), True/False, = <> < > <= >=, and/or/not, parentheses, bare boolean fields,
//   "is null" / "is not null". Dates compare with 'dd/mm/yyyy' or 'yyyy-mm-dd' text. A bare
//   integer field counts as a flag (non-zero is true).
// Comparisons with a null value are false. Internal to common/dataset.
#include "dataset/TableStore.h"

#include <QString>
#include <memory>
#include <vector>

namespace orv::detail {

class FilterProgram
{
public:
    // Raises Error "Filtro inválido: ..." for malformed text, unknown fields or values that do
    // not fit the field they are compared with. An empty text gives nullptr (every row passes).
    static std::unique_ptr<FilterProgram> compile(QStringView text, const std::vector<Column>& columns);
    ~FilterProgram();

    bool matches(uint32_t row) const;

    struct Node;

private:
    FilterProgram(const std::vector<Column>& columns);
    const std::vector<Column>& cols_;
    std::unique_ptr<Node> root_;
};

// Nesting deeper than this (parentheses and 'not') is refused rather than risking the stack.
constexpr int kMaxFilterDepth = 100;

} // namespace orv::detail
