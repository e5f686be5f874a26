#pragma once
// Column storage of MemTable, shared with the filter evaluator. Internal to common/dataset.
#include "dataset/MemTable.h"

#include <QByteArray>
#include <QStringView>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::detail {

constexpr int64_t kMsPerDay = 86400000;

inline bool isStringType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo;
}
inline bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Money ||
           t == FieldType::Float;
}
inline bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime;
}

// One column: every fixed-size value lives in 'num' (dates as julian days, date-times as naive
// milliseconds since julian day 0, money as units, floats bit-cast); strings live in a UTF-16
// pool addressed by offset and length; blobs keep their own arrays.
struct Column
{
    FieldDef def;
    std::vector<int64_t> num;
    std::vector<uint8_t> null; // 1 = null
    std::vector<uint32_t> off, len;
    std::vector<char16_t> pool;
    std::vector<QByteArray> blobs;
    size_t garbage = 0; // pool characters no row refers to any more

    bool isString() const { return isStringType(def.type); }
    bool isBlob() const { return def.type == FieldType::Blob; }
    QStringView str(uint32_t r) const { return QStringView(pool.data() + off[r], qsizetype(len[r])); }
    double dbl(uint32_t r) const { return std::bit_cast<double>(num[r]); }

    void pushNull()
    {
        null.push_back(1);
        if (isString()) {
            off.push_back(0);
            len.push_back(0);
        } else if (isBlob()) {
            blobs.emplace_back();
        } else {
            num.push_back(0);
        }
    }
    void setString(uint32_t r, QStringView s);
    void setStringUtf8(uint32_t r, std::string_view utf8);
    void clearRows()
    {
        num.clear();
        null.clear();
        off.clear();
        len.clear();
        pool.clear();
        blobs.clear();
        garbage = 0;
    }
    void compactPool(); // drops unreferenced pool characters
    size_t memoryBytes() const;
};

// Folding for comparisons that ignore case and accents: a BMP code unit maps to its lower-case
// base letter; 0 means "skip" (combining marks). Built once, thread-safe.
const char16_t* foldTable();

// Compares ignoring case and accents (<0, 0, >0).
int compareFolded(QStringView a, QStringView b);

inline QDateTime msToDateTime(int64_t ms)
{
    int64_t day = ms / kMsPerDay, rem = ms % kMsPerDay;
    if (rem < 0) {
        rem += kMsPerDay;
        --day;
    }
    const QDate d = QDate::fromJulianDay(day);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(rem));
    QDateTime dt(d, t);
    // A wall-clock time skipped by a daylight-saving change has no local QDateTime; keep the
    // stored date and time rather than losing them.
    if (!dt.isValid() && d.isValid()) dt = QDateTime(d, t, Qt::UTC);
    return dt;
}
inline int64_t dateTimeToMs(const QDateTime& dt)
{
    return dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
}

// Date text as users and filters write it: "dd/mm/yyyy", "yyyy-mm-dd", "yyyymmdd".
QDate parseDateText(QStringView s);
// The same with an optional time "hh:mm[:ss[.zzz]]" (or ISO 'T'), as naive milliseconds: no time
// zone is involved, so midnight of a daylight-saving change day stays midnight.
std::optional<int64_t> parseDateTimeMs(QStringView s);
inline int64_t dateToMs(const QDate& d)
{
    return d.toJulianDay() * kMsPerDay;
}

} // namespace orv::detail
