#pragma once
// The data sets the server answers, one handler per FLAG. The HTTP layer parses the request,
// checks the token and the access rights, and calls the handler with a connection of its thread;
// the handler reads and writes only through bound parameters.
#include "core/Db.h"
#include "dataset/MemTable.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

namespace orv::server {

struct Request {
    int flag = -1;
    int numUsuario = 0;      // the signed-in user (from the token), not from the body
    QString rotina;          // ROTINA of the body or the query string
    QString filtro;          // FILTRO
    QString filial;          // FILIAL ("" when absent)
    bool incluiDesativados = false; // INCLUIDESAT
    QDate data1, data2;      // DATA1 / DATA2 ("dd/mm/yyyy"), invalid when absent or empty
    QJsonObject body;        // the parsed JSON body of GET requests (report parameters)
    std::optional<qint64> versao; // DELETE: VERSAO, the row version the deleter read
};

// What a handler raises to refuse a request with a text the client shows (status 400 unless
// another is given: 403 for a denied access right, 404 for an unknown key, 409 for a refused delete).
class RequestError : public orv::Error {
public:
    explicit RequestError(const QString& message, int status = 400) : Error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

struct DataSetHandler {
    // GET "?FLAG=": fills 'out' (fields declared by the handler, so types are the same on both
    // back ends) with the answer's rows.
    std::function<void(Db&, const Request&, MemTable& out)> query;
    // POST: 'in' holds the document's rows (one row, or a whole table); returns the stored key
    // (the key of the last row for whole tables). A key of 0 in a row means a new record.
    std::function<qint64(Db&, const Request&, MemTable& in)> write;
    // PUT: whole-table update.
    std::function<void(Db&, const Request&, MemTable& in)> update;
    // DELETE: the key comes in FILTRO.
    std::function<void(Db&, const Request&, qint64 key)> remove;
    // Access right needed per operation, checked by the HTTP layer before the handler runs:
    //   ""        any signed-in user;
    //   AdminRight ("@admin") only user 1, the administrator (403 "Somente o usuário
    //             administrador pode realizar esta operação.");
    //   otherwise the caption of a menu action (as stored in T02_ACESSO.T02_Acao): 403
    //             "Acesso negado: <caption>" when the user has that action among his denied ones.
    // User 1 is never restricted. Finer checks (insert vs. edit in one POST) call requireRight.
    QString rightQuery, rightWrite, rightUpdate, rightRemove;
};

inline constexpr const char* AdminRight = "@admin";

// The same check, for handlers that need a right decided by the data (implemented in auth/).
void requireRight(Db& db, int numUsuario, const QString& right);

using DataSetRegistry = std::map<int, DataSetHandler>;

// Report queries: GET "/relatorio?FLAG=<report form name>".
using ReportHandler = std::function<void(Db&, const Request&, MemTable& out)>;
// A report and the access right it needs (same convention as DataSetHandler's rights). Built from
// a plain function too, so registry["Name"] = handler keeps working.
struct ReportEntry {
    ReportHandler run;
    QString right;
    ReportEntry() = default;
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, ReportEntry>)
    ReportEntry(F f, QString r = {}) : run(std::move(f)), right(std::move(r)) {}
    void operator()(Db& db, const Request& req, MemTable& out) const { run(db, req, out); }
};
using ReportRegistry = std::map<QString, ReportEntry>;

// Filled by the datasets/ units; called once at start.
void registerDataSets(DataSetRegistry& registry);
void registerReports(ReportRegistry& registry);

} // namespace orv::server
