#include "store/Migrations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace orv::server {

QList<Migration> availableMigrations(Backend backend, const QString& folder)
{
    static const QRegularExpression pattern(R"(^(\d+)_[A-Za-z0-9_]+(\.(sqlite|pg))?\.sql$)");
    std::map<int, Migration> byNumber;
    const QStringList files = QDir(folder).entryList({"*.sql"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const auto m = pattern.match(file);
        if (!m.hasMatch()) throw Error(QString("Nome de migração inválido: %1").arg(file));
        const QString only = m.captured(3);
        if (only == "sqlite" && backend != Backend::SQLite) continue;
        if (only == "pg" && backend != Backend::PostgreSQL) continue;
        const int number = m.captured(1).toInt();
        if (byNumber.count(number))
            throw Error(QString("Duas migrações com o número %1: %2 e %3")
                            .arg(number)
                            .arg(byNumber[number].name, file));
        byNumber[number] = Migration{number, file, folder + "/" + file};
    }
    QList<Migration> out;
    for (auto& [n, m] : byNumber)
        out << m;
    return out;
}

QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    const QStringList lines = script.split('\n');
    for (QString line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        // Inside a dollar-quoted body (a PostgreSQL function) lines are kept as they are and a ';'
        // ends no statement: the body closes with the second "$$".
        const bool inBody = current.count(QStringLiteral("$$")) % 2 == 1;
        if (!inBody && line.trimmed().startsWith("--")) continue;
        current += line + '\n';
        QString t = line;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        if (t.endsWith(';') && current.count(QStringLiteral("$$")) % 2 == 0) {
            current = current.trimmed();
            current.chop(1); // the ';'
            if (!current.trimmed().isEmpty()) out << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

QStringList migrate(Db& db, const QString& folder)
{
    const bool pg = db.isPostgres();
    db.exec("CREATE TABLE IF NOT EXISTS schema_migrations ("
            " numero INTEGER PRIMARY KEY,"
            " nome VARCHAR(200) NOT NULL,"
            " aplicada_em VARCHAR(30) NOT NULL)");

    QStringList applied;
    for (const Migration& m : availableMigrations(db.backend(), folder)) {
        QFile f(m.resource);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QString("Não foi possível ler a migração %1").arg(m.name));
        const QString script = QString::fromUtf8(f.readAll());
        bool done = false;
        db.transaction([&] {
            // Several servers may start at once on one PostgreSQL database.
            if (pg) db.exec("SELECT pg_advisory_xact_lock(7051)");
            QSqlQuery q = db.exec("SELECT 1 FROM schema_migrations WHERE numero = ?", {m.number});
            if (q.next()) {
                done = true;
                return;
            }
            q.finish();
            for (const QString& stmt : splitStatements(script)) {
                try {
                    db.exec(stmt).finish();
                } catch (const Error& e) {
                    throw Error(QString("Migração %1 falhou: %2\n%3").arg(m.name, e.message(), stmt));
                }
            }
            db.exec("INSERT INTO schema_migrations (numero, nome, aplicada_em) VALUES (?, ?, ?)",
                    {m.number, m.name, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)})
                .finish();
        });
        if (!done) applied << m.name;
    }
    return applied;
}

} // namespace orv::server
