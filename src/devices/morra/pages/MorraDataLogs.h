#pragma once
// The Morra's five logs on the data-log page: analogue values of one string or of the whole battery,
// and the battery, string and bloc lifetime estimates, picked by four radio items and narrowed to
// the string or bloc of the selected Morra page.

namespace ovd {

void RegisterMorraDataLogs();

}  // namespace ovd
