#pragma once

// Proxy management. For now it holds the proxy modes that the settings store
// reports; applying them follows with the network client.
class ProxyManager
{
public:
    enum Mode {
        NoProxy = 0,
        ProxyAutoDetect = 1,
        ProxyScriptURL = 2,
        ProxyManual = 3
    };
};
