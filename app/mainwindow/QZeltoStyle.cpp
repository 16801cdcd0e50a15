/*
 * Adds no drawing of its own, so QProxyStyle's behaviour applies unchanged.
 */
#include "mainwindow/QZeltoStyle.h"

QZeltoStyle::QZeltoStyle() = default;
