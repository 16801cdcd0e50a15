/*
 * Parses JSON into a local value and turns a reader's failure or exception into false plus an
 * optional error text.
 */
#include "platform/JsonParse.h"

#include <QByteArray>

#include <json/json.h>

#include <exception>
#include <memory>

bool parseJson(const Json::CharReaderBuilder& builder, const QByteArray& text, Json::Value& root, std::string* errors)
{
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        std::string problems;
        if (!reader->parse(text.constData(), text.constData() + text.size(), &parsed, &problems)) {
            if (errors)
                *errors = problems;
            return false;
        }
        // Reached only after a full parse, so on failure the caller's root keeps what it held
        // before.
        root.swap(parsed);
        return true;
    } catch (const std::exception& failure) {
        if (errors)
            *errors = failure.what();
        return false;
    }
}
