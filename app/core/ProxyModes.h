#pragma once

// The connection settings' choice of proxy, as the settings store keeps it
// (Settings::proxyMode) and the proxy manager, its heir, applies it:
// ProxyManager::NoProxy and so on.
struct ProxyModes
{
    enum Mode {
        NoProxy = 0,
        ProxyAutoDetect = 1,
        ProxyScriptURL = 2,
        ProxyManual = 3
    };
};
