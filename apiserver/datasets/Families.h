#pragma once
// Each unit of datasets/ adds its family of FLAGs to the registry.
#include "core/DataSets.h"
#include "datasets/RegisterTable.h"

namespace orv::server {

void registerMasterDataSets(DataSetRegistry& registry);    // 0, 4, 5, 8, 9, 10, 11, 54, 55
void registerUserDataSets(DataSetRegistry& registry);      // 1, 2
void registerSettingsDataSets(DataSetRegistry& registry);  // 3
void registerAboutDataSets(DataSetRegistry& registry);     // 99
void registerEntryDataSets(DataSetRegistry& registry);     // 6, 7, 56, 57
void registerTransferDataSets(DataSetRegistry& registry);  // 12
void registerDashboardDataSets(DataSetRegistry& registry); // 60
void registerBankStatementDataSets(DataSetRegistry& registry); // 70, 71
void registerClosedPeriodDataSets(DataSetRegistry& registry); // 72, 73, 74
void registerRecurringDataSets(DataSetRegistry& registry);   // 75, 76, 77
void registerDashboardReports(ReportRegistry& registry);   // "FormGRF_DESPES_Receit"

// The master registers as data, for the units that read them too (the listings).
const RegisterTable& clientRegister();
const RegisterTable& supplierRegister();
const RegisterTable& chartRegister();

} // namespace orv::server
