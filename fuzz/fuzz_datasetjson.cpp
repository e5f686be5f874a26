// Any bytes as a data-set document: an error or a loaded table, and a loaded table writes a
// document that loads back to the same shape.
#include "dataset/DataSetJson.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orv::MemTable t;
    try {
        orv::JSONParaTabelaUtf8(t, QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const orv::Error&) {
        if (t.active() || t.fieldCount() != 0) std::abort();
        return 0;
    }
    const QByteArray again = orv::TabelaParaJSONUtf8(t, false);
    orv::MemTable u;
    orv::JSONParaTabelaUtf8(u, again); // must not throw: we wrote it
    if (u.fieldCount() != t.fieldCount() || u.recordCount() != t.recordCount()) std::abort();
    if (orv::TabelaParaJSONUtf8(u, false) != again) std::abort();
    return 0;
}
