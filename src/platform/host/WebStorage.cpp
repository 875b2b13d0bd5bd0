/*
 * Thin C++ front for C-linkage functions the page supplies; it keeps no state itself and passes
 * each result straight back.
 */
#include "platform/host/WebStorage.hpp"

// From WebPage.js.
extern "C" int cw_web_storage_available();
extern "C" void cw_web_storage_sync(double upTo);
extern "C" int cw_web_storage_syncs_done();

namespace eng {

bool WebStorage::Available() { return cw_web_storage_available() != 0; }
void WebStorage::RequestSync(double upTo) { cw_web_storage_sync(upTo); }
int WebStorage::SyncsDone() { return cw_web_storage_syncs_done(); }

}  // namespace eng
