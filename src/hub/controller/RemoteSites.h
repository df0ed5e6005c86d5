#pragma once

#include <optional>
#include <string>

#include "platform/Network.h"

namespace kolt {

// The other hubs the station may take as its rotator, for a door that
// chooses among them by their directory index (the WinTest link's
// band/remote matrix). The remote client is the one there is.
class RemoteSites {
  public:
    virtual ~RemoteSites() = default;
    // The site of the last connection started from a closed socket; none
    // once forgotten, so that the next choice connects afresh.
    virtual std::optional<int> lastRemoteIndex() const = 0;
    virtual void forgetLastRemote() = 0;
    virtual SocketState connectionState() const = 0;
    // The site the next connection goes to.
    virtual void selectSite(int index) = 0;
    virtual void connectRemote() = 0;
    virtual void disconnect() = 0;
    virtual const std::string& siteName(int index) const = 0;
};

}  // namespace kolt
