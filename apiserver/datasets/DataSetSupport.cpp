#include "datasets/DataSetSupport.h"

#include <QDate>
#include <QDateTime>
#include <limits>

namespace orv::server {

QString nomeBusca(const QString& text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
            cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    out = out.toUpper();
    out.truncate(100); // the width of the search columns
    return out;
}

PrefixRange prefixRange(const QString& normalisedPrefix)
{
    // U+10FFFF is above every character a name can hold, in UTF-8 byte order (SQLite BINARY,
    // PostgreSQL "C") as in code-point order.
    return {normalisedPrefix, normalisedPrefix + QString::fromUcs4(U"\U0010FFFF")};
}

Money moneyFromDb(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble()).rounded(2);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromInt(v.toLongLong());
    default: {
        const auto m = Money::parse(QStringView(v.toString()));
        if (!m) throw Error(QString("Valor monetário inválido no banco de dados: %1").arg(v.toString()));
        return m->rounded(2);
    }
    }
}

namespace {

QDate dateFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

QDateTime dateTimeFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    QString s = v.toString();
    s.replace(' ', 'T');
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

bool boolFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s == "1" || s.compare("t", Qt::CaseInsensitive) == 0 ||
               s.compare("true", Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

[[noreturn]] void badField(const QString& field)
{
    throw RequestError(QString("Valor inválido no campo %1.").arg(field));
}

const Field* present(const MemTable& in, const QString& field)
{
    const Field* f = in.findField(field);
    if (!f || f->isNull()) return nullptr;
    return f;
}

} // namespace

void loadRows(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
              MemTable& out)
{
    QSqlQuery q = db.exec(sql, params);
    MemTable::Loader loader(out);
    for (const FieldDef& f : fields)
        loader.addField(f);
    const int n = int(fields.size());
    while (q.next()) {
        loader.beginRow();
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) {
                loader.setNull(i);
                continue;
            }
            switch (fields[size_t(i)].type) {
            case FieldType::Integer:
            case FieldType::LargeInt:
                loader.setInt(i, v.toLongLong());
                break;
            case FieldType::Boolean:
                loader.setInt(i, boolFromDb(v) ? 1 : 0);
                break;
            case FieldType::Money:
                loader.setMoney(i, moneyFromDb(v));
                break;
            case FieldType::Float:
                loader.setFloat(i, v.toDouble());
                break;
            case FieldType::Date: {
                const QDate d = dateFromDb(v);
                if (d.isValid())
                    loader.setDate(i, d);
                else
                    loader.setNull(i);
                break;
            }
            case FieldType::DateTime: {
                const QDateTime d = dateTimeFromDb(v);
                if (d.isValid())
                    loader.setDateTime(i, d);
                else
                    loader.setNull(i);
                break;
            }
            case FieldType::Blob:
                loader.setBytes(i, v.toByteArray());
                break;
            case FieldType::String:
            case FieldType::Memo:
                loader.setString(i, v.toString());
                break;
            }
        }
        loader.endRow();
    }
    loader.finish();
}

QVariant readInteger(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    qint64 v = 0;
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.isEmpty()) return {};
            bool ok = false;
            v = s.toLongLong(&ok);
            if (!ok) badField(field);
        } else if (f->dataType() == FieldType::Money || f->dataType() == FieldType::Float) {
            const double d = f->asFloat();
            if (d != double(qint64(d))) badField(field);
            v = qint64(d);
        } else {
            v = f->asLargeInt();
        }
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) badField(field);
    return QVariant(int(v));
}

QVariant readBoolean(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.compare("true", Qt::CaseInsensitive) == 0 || s == "1" ||
                s.compare("T", Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare("false", Qt::CaseInsensitive) == 0 || s == "0" ||
                s.compare("F", Qt::CaseInsensitive) == 0 || s.isEmpty())
                return QVariant(false);
            badField(field);
        }
        return QVariant(f->asBoolean());
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
}

QVariant readDate(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    QDate d;
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.isEmpty()) return {};
            d = QDate::fromString(s, "dd/MM/yyyy");
            if (!d.isValid()) d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid()) badField(field);
        } else {
            d = f->asDate();
        }
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
    if (!d.isValid()) return {};
    if (d.year() < 1 || d.year() > 9999) badField(field);
    return QVariant(d.toString(Qt::ISODate));
}

QVariant readMoney(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    try {
        Money m;
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const auto parsed = Money::parse(QStringView(f->asString().trimmed()));
            if (!parsed) badField(field);
            m = *parsed;
        } else {
            m = f->asMoney();
        }
        m = m.rounded(2);
        return QVariant(m.toString());
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
}

QVariant readString(const MemTable& in, const QString& field, int size)
{
    const Field* f = present(in, field);
    if (!f) return {};
    QString s;
    try {
        s = f->asString();
    } catch (const Error&) {
        badField(field);
    }
    if (size > 0 && s.size() > size) s.truncate(size);
    return QVariant(s);
}

qint64 readKey(const MemTable& in, const QString& keyField)
{
    if (!in.findField(keyField))
        throw RequestError(QString("O documento não contém o campo %1.").arg(keyField));
    const QVariant v = readInteger(in, keyField);
    if (!v.isValid()) return 0;
    const qint64 key = v.toLongLong();
    if (key < 0) throw RequestError(QString("Número de registro inválido no campo %1.").arg(keyField));
    return key;
}

QVariant boolValue(bool b)
{
    return QVariant(b);
}

bool exists(Db& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    return q.next();
}

} // namespace orv::server
