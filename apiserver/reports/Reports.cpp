#include "core/DataSets.h"
#include "datasets/Families.h"
#include "reports/ReportFamilies.h"

namespace orv::server {

// Report queries join here as their families are built; a name not registered is answered by
// the HTTP layer as not available.
void registerReports(ReportRegistry& registry)
{
    registerDashboardReports(registry);
    registerListingReports(registry);
    registerChequeReports(registry);
    registerEntryReports(registry);
    registerBankReports(registry);
    registerStatementReports(registry);
    registerChartReports(registry);
}

} // namespace orv::server
