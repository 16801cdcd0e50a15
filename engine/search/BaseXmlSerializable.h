/*
 * Derives from IXmlSerializable and adds no members of its own.
 */
#pragma once

#include "IXmlSerializable.h"

class BaseXmlSerializable : public IXmlSerializable
{
};
