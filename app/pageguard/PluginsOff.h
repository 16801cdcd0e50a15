#pragma once

// No page of the program's web views loads or lists a browser plugin
// (NPAPI): none of the program's own pages uses one, and a plugin runs in
// this process, out of reach of every bound on a page. The engine reads the
// plugins installed, loading each one's library, whenever a page lists
// plugins or holds an object or embed element, plugins on or not. So
// install() turns plugins off for every page and empties the engine's list
// before the first page; the user's own plugin folders are hidden from the
// one reading that takes. It must run before the first page is loaded, and
// best before the program starts other threads; later calls do nothing.
class PluginsOff
{
public:
    static void install();
};
