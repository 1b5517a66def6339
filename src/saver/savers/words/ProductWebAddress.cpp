/*
 * Takes the host of the download address in capitals, or an empty string without a host.
 */
#include "saver/savers/words/ProductWebAddress.hpp"

#include "platform/runtime/Unicode.hpp"
#include "saver/sheet/ScreenSaverUpdateManager.hpp"

namespace floxwyn {

std::string productWebAddress() {
    return plat::unicode::uppercased(WombrelSaver_DownloadUrl().host().value_or(""));
}

} // namespace floxwyn
