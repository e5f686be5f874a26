// Program information (FLAG 99): "SOBRE" answers the server's version for the about page.
#include "datasets/Families.h"

namespace orv::server {

void registerAboutDataSets(DataSetRegistry& registry)
{
    DataSetHandler h;
    h.query = [](Db&, const Request& req, MemTable& out) {
        MemTable::Loader loader(out);
        loader.addField({"Versao", FieldType::String, 20});
        loader.addField({"DataVersao", FieldType::String, 20});
        if (req.filtro.trimmed().compare("SOBRE", Qt::CaseInsensitive) == 0) {
            loader.beginRow();
            loader.setString(0, QStringLiteral(ORVALIS_VERSION));
            loader.setString(1, QStringLiteral(ORVALIS_VERSION_DATE));
            loader.endRow();
        }
        loader.finish();
    };
    registry[99] = h;
}

} // namespace orv::server
