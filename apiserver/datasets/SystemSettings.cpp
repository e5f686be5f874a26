// The system settings record (FLAG 3): one row, read by everyone, written by the administrator.
#include "datasets/DataSetSupport.h"
#include "datasets/Families.h"

#include "auth/Accounts.h"

namespace orv::server {

namespace {

using FT = FieldType;

// One settings column as the write reads it: the field type picks the reader, and size bounds
// string values only (0 for the integer and boolean columns).
struct SettingColumn
{
    QString name;
    FT type;
    int size;
};

// The query and the write share this one list, so a column is readable exactly when it is
// writable; the static vector is built on the first call.
const std::vector<SettingColumn>& settingColumns()
{
    static const std::vector<SettingColumn> columns = {
        {"T03_Rodape", FT::String, 60},         {"T03_MargemSup", FT::Integer, 0},
        {"T03_RelTelaParcial", FT::Boolean, 0}, {"T03_ArqFoto", FT::String, 255},
        {"T03_CriarAtalho", FT::Boolean, 0},
    };
    return columns;
}

void querySettings(Db& db, const Request&, MemTable& out)
{
    std::vector<FieldDef> fields;
    QStringList cols;
    for (const SettingColumn& c : settingColumns()) {
        fields.push_back({c.name, c.type, c.size});
        cols << c.name;
    }
    // Only record 1 is read, with its columns in the list's order.
    loadRows(db, QString("SELECT %1 FROM T03_CONFIG WHERE T03_NumConfig = 1").arg(cols.join(", ")), {},
             fields, out);
}

qint64 writeSettings(Db& db, const Request& req, MemTable& in)
{
    requireRight(db, req.numUsuario, AdminRight);
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    in.last(); // one row; of a whole table the last one counts
    RecordChange change{"T03_CONFIG", "T03_NumConfig", {}, {}, {}}; // one record, no version
    for (const SettingColumn& c : settingColumns()) {
        // Columns missing from the document are left out of the update; when none of the five is
        // sent, nothing is written and 1 is still returned.
        if (!in.findField(c.name)) continue;
        QVariant v;
        switch (c.type) {
        case FT::Integer:
            v = readInteger(in, c.name);
            break;
        case FT::Boolean:
            v = QVariant(readBoolean(in, c.name).toBool());
            break;
        default:
            v = readString(in, c.name, c.size);
            break;
        }
        if (c.name == "T03_MargemSup") {
            // An empty or missing margin becomes 10, the lowest accepted value; 10 and 90 pass,
            // while 9 or 91 is refused.
            if (!v.isValid()) v = 10;
            if (v.toInt() < 10 || v.toInt() > 90)
                throw RequestError("A margem superior deve estar entre 10 e 90 milímetros.");
        }
        change.columns << c.name;
        change.values << v;
    }
    if (!change.columns.isEmpty())
        db.transaction([&] {
            // The record is always key 1; the not-found text is the answer when that row does not
            // exist.
            updateRecord(db, ChangeAuthor{req.numUsuario, req.rotina}, change, 1, 0,
                         "A configuração do sistema não foi encontrada.");
        });
    return 1;
}

} // namespace

// Reading FLAG 3 sets no right, so any caller may read it; writing needs AdminRight, which
// writeSettings also checks itself.
void registerSettingsDataSets(DataSetRegistry& registry)
{
    DataSetHandler h;
    h.query = querySettings;
    h.write = writeSettings;
    h.rightWrite = AdminRight;
    registry[3] = h;
}

} // namespace orv::server
