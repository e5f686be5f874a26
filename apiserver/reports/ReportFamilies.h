#pragma once
// Each unit of reports/ adds its family of report queries to the registry.
#include "core/DataSets.h"

namespace orv::server {

void registerListingReports(ReportRegistry& registry);   // master-data listings
void registerChequeReports(ReportRegistry& registry);    // cheque list and cheque copies
void registerEntryReports(ReportRegistry& registry);     // receivable and payable listings and reports
void registerBankReports(ReportRegistry& registry);      // cash flow, bank movement and balances, transfers
void registerStatementReports(ReportRegistry& registry); // monthly, semester and annual statements
void registerChartReports(ReportRegistry& registry);     // account and group charts

} // namespace orv::server
