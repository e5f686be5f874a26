#pragma once
// The in-memory table: every data set of the program is one. Typed fields, rows, a cursor,
// browse/edit/insert states, sort orders and filters that keep an index of row numbers (rows
// are never copied to sort or filter), and change notifications for the views bound to it.
#include "Error.h"
#include "Money.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace orv {

enum class FieldType : uint8_t {
    Integer,  // 32-bit integer (keys, counters, months)
    LargeInt, // 64-bit integer
    Money,    // exact fixed point (orv::Money)
    Float,    // binary floating point (rates, percentages), never amounts
    Boolean,
    Date,
    DateTime,
    String,   // with a maximum size in characters
    Memo,     // text without a size limit
    Blob,     // bytes
};

QString fieldTypeName(FieldType t);

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;      // String: maximum characters (0 = unlimited)
    int precision = 0; // Money: total digits on the wire (default 18)
    int scale = 0;     // Money: decimals on the wire (default 2)
};

enum class TableState : uint8_t { Inactive, Browse, Edit, Insert };

class MemTable;

// A field of a table, reading and writing the current row (the edit buffer while editing).
// Owned by its table; valid until the table's structure changes.
class Field {
public:
    const QString& fieldName() const;
    FieldType dataType() const;
    int size() const;
    int index() const { return index_; }
    MemTable& table() const { return *table_; }

    bool isNull() const;
    // Conversions follow the usual data-set rules: a null reads as 0 / false / empty / invalid
    // date; a string field read as a number is parsed (Error when it is not a number); a number
    // read as a string is its plain decimal text ('.' separator).
    int asInteger() const;
    qint64 asLargeInt() const;
    Money asMoney() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QString asString() const;
    QByteArray asBytes() const;
    QVariant value() const; // null -> invalid QVariant; Money -> QVariant::fromValue<Money>

    // Display text for grids and controls: numbers with the display format (pt-BR separators),
    // dates "dd/MM/yyyy", date-times "dd/MM/yyyy hh:mm:ss", booleans "True"/"False".
    QString displayText() const;
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& mask) { displayFormat_ = mask; }
    // Grid hints kept with the field (caption and width in characters); views may ignore them.
    QString displayLabel;
    int displayWidth = 0;
    bool visible = true;

    // Setters need the table in edit or insert state (Error otherwise). A string longer than a
    // String field's size is cut to the size.
    void setAsInteger(int v);
    void setAsLargeInt(qint64 v);
    void setAsMoney(Money v);
    void setAsFloat(double v);
    void setAsBoolean(bool v);
    void setAsDate(const QDate& v);
    void setAsDateTime(const QDateTime& v);
    void setAsString(const QString& v); // converts to the field's type (Error when it cannot)
    void setAsBytes(const QByteArray& v);
    void setValue(const QVariant& v);   // invalid/null QVariant clears
    void clear();

private:
    friend class MemTable;
    Field(MemTable* t, int index) : table_(t), index_(index) {}
    MemTable* table_;
    int index_;
    QString displayFormat_;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // string keys: the field starts with the value
};

class MemTable : public QObject {
    Q_OBJECT
public:
    explicit MemTable(QObject* parent = nullptr);
    ~MemTable() override;
    MemTable(const MemTable&) = delete;
    MemTable& operator=(const MemTable&) = delete;

    // ---- structure -------------------------------------------------------------------------
    // Field definitions can change only while the table is closed (Error otherwise).
    Field* addField(const QString& name, FieldType type, int size = 0);
    Field* addField(const FieldDef& def);
    void clearFields(); // closes the table first
    int fieldCount() const;
    const FieldDef& fieldDef(int index) const;
    Field* field(int index) const;
    Field* fieldByName(const QString& name) const; // case-insensitive; Error "Campo 'X' não encontrado."
    Field* findField(const QString& name) const;   // case-insensitive; nullptr when absent
    int fieldIndex(const QString& name) const;     // -1 when absent

    // ---- open / close ----------------------------------------------------------------------
    void open();  // opens with the defined fields and no rows (Error when there are no fields)
    void close(); // drops the rows, keeps fields, sort, indexes and filter settings
    bool active() const;

    // ---- cursor (over the visible rows: sorted and filtered) ---------------------------------
    void first();
    void next();
    void prior();
    void last();
    // true after next() past the last row, after last(), after deleting the last row, or when empty
    bool eof() const;
    bool bof() const;
    bool isEmpty() const; // no visible rows; a closed table is empty
    int recordCount() const; // visible rows
    int recNo() const;       // current visible row, 0-based; -1 when empty
    void setRecNo(int row);  // moves the cursor (posts a pending edit first)

    // ---- editing ---------------------------------------------------------------------------
    TableState state() const;
    void append();       // new empty row after the last; state Insert
    void insert();       // new empty row before the current one; state Insert
    void edit();         // state Edit on the current row (an empty table starts an insert instead)
    void post();         // stores the edit buffer; the row takes its place in the sort order
    void cancel();       // discards the edit buffer
    void deleteRecord(); // removes the current row (Error when empty); cursor stays at that position
    // Copies the values of 'source's current row into this table's edit buffer, matching fields by
    // name ignoring case; fields absent from either side are left alone. Enters Edit when browsing.
    void copyRecord(const MemTable& source);

    // ---- search ----------------------------------------------------------------------------
    // keyFields: "A" or "A;B"; keyValues: one value, or a QVariantList for several fields.
    // Posts a pending edit; moves to the first visible row that matches; false leaves the cursor.
    bool locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});
    // The value of resultField ("A" or "A;B" -> QVariantList) of the first visible row whose keys
    // match, without moving the cursor; an invalid QVariant when none does.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultField) const;

    // ---- sort orders -----------------------------------------------------------------------
    // "T07_Documento:N;T07_Vencimento": ':N' compares ignoring case and accents; ':D' descending.
    // Empty = the order in which rows were added. Error for an unknown field (on a closed table
    // the text is kept and applied when it opens; an order that does not fit is then dropped).
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const;
    // Named indexes on fields ("A" or "A;B"), ascending or descending; activating one replaces
    // the index field names and vice versa.
    void addIndex(const QString& name, const QString& fields, bool descending = false);
    bool hasIndex(const QString& name) const;
    void deleteIndex(const QString& name);
    void setIndexName(const QString& name); // "" deactivates; Error for an unknown name
    QString indexName() const;

    // ---- filter ----------------------------------------------------------------------------
    // Expression over the fields: "T04_NumCliente = 12",
    // "(T04_NumFilial = 3 or T04_NumFilial = 0) and (not T04_Desativado)", "qSelecao = True".
    // A malformed expression raises Error when it is applied to an open table (setFilter while
    // filtered, or setFiltered(true)) and the previous visible rows stay. A filter kept across a
    // load that no longer fits the new fields is switched off.
    void setFilter(const QString& expression);
    QString filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    // ---- whole-table operations ------------------------------------------------------------
    // Gives this table the structure and all rows of 'source' and opens it on the first row; its
    // own filter and sort settings are kept and applied to the new rows. When both already have
    // the same fields, this table's Field objects (and their display settings) stay.
    void setData(const MemTable& source);
    void emptyDataSet(); // removes every row, keeps the structure; stays open

    // Suspends notifications to views (nestable); the last enableControls() emits rowsReset().
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Bytes held by the rows, their sort and filter indexes (for measurements).
    size_t memoryUsage() const;

    // ---- fast read access for views and the codec (no cursor move) --------------------------
    // 'row' is a visible row (0..recordCount()-1).
    bool isNullAt(int row, int col) const;
    qint64 intAt(int row, int col) const;       // Integer, LargeInt, Boolean (0/1)
    Money moneyAt(int row, int col) const;
    double floatAt(int row, int col) const;
    QDate dateAt(int row, int col) const;
    QDateTime dateTimeAt(int row, int col) const;
    // Date and wall-clock time of a Date or DateTime value as stored, without building a
    // QDateTime (no time-zone lookups); an invalid date when null or not a date column.
    QDate dateTimePartsAt(int row, int col, QTime* time) const;
    QStringView stringAt(int row, int col) const; // String, Memo; valid until the next change
    QByteArray bytesAt(int row, int col) const;
    QVariant valueAt(int row, int col) const;
    QString displayTextAt(int row, int col) const;

    // ---- bulk loading for the document codec -----------------------------------------------
    // Replaces structure and rows in one pass; finish() opens the table on the first row.
    // Until then the table is closed. Values set per row in any column order; unset = null.
    class Loader {
    public:
        explicit Loader(MemTable& target); // closes the target, drops sort, indexes and fields
        ~Loader();                           // without finish(): the target stays closed, no fields
        int addField(const FieldDef& def);   // returns the column index
        void reserve(int rows);
        // Room for about 'chars' UTF-16 code units of text in a String or Memo column, so its
        // text pool does not grow step by step while the rows arrive (ignored for other types).
        void reserveText(int col, qsizetype chars);
        void beginRow();
        void setNull(int col);
        void setInt(int col, qint64 v);      // Integer, LargeInt, Boolean
        void setMoney(int col, Money v);
        void setFloat(int col, double v);
        void setDate(int col, const QDate& v);
        void setDateTime(int col, const QDateTime& v);
        // Wall-clock date and time as read from a document, without building a QDateTime.
        void setDateTime(int col, const QDate& date, const QTime& time);
        void setString(int col, QStringView v);
        void setStringUtf8(int col, std::string_view utf8);
        void setBytes(int col, QByteArray v);
        void endRow();
        void finish();
        // The same, with the rows in this order (a permutation of the rows as they were added):
        // what the table calls the order in which rows were added, for cursor, document and sorts.
        void finish(std::vector<uint32_t> order);

    private:
        MemTable& t_;
        bool finished_ = false;
    };

signals:
    void structureChanged();          // fields defined or dropped, opened or closed
    void rowsReset();                 // rows replaced, sorted, filtered, emptied
    void rowChanged(int row);         // a posted edit of a visible row
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentRowChanged(int row);  // cursor moved
    void stateChanged(orv::TableState state);
    void fieldValueChanged(int col);  // a value set in the edit buffer (data-aware controls)

private:
    friend class Field;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orv

Q_DECLARE_METATYPE(orv::Money)
