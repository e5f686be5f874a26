/*
 * Fills the data-set registry by having each family of handlers add its own data sets, one call
 * per family, in a fixed order.
 */
#include "core/DataSets.h"

#include "datasets/Families.h"

namespace orv::server {

void registerDataSets(DataSetRegistry& registry)
{
    registerMasterDataSets(registry);
    registerUserDataSets(registry);
    registerSettingsDataSets(registry);
    registerAboutDataSets(registry);
    registerEntryDataSets(registry);
    registerTransferDataSets(registry);
    registerDashboardDataSets(registry);
    registerBankStatementDataSets(registry);
    registerClosedPeriodDataSets(registry);
    registerRecurringDataSets(registry);
}

} // namespace orv::server
