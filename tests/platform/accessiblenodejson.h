#pragma once

// Accessible trees as JSON: how the recorded trees of real chat programs
// are kept beside the tests, and how the recorder writes them.

#include "platform/accessibility/chatshapes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vocalia::test {

inline QJsonObject nodeToJson(const AccessibleNode &node)
{
    QJsonObject json;
    json.insert(QStringLiteral("role"), node.role);
    if (!node.path.isEmpty())
        json.insert(QStringLiteral("path"), node.path);
    if (!node.name.isEmpty())
        json.insert(QStringLiteral("name"), node.name);
    if (!node.text.isEmpty())
        json.insert(QStringLiteral("text"), node.text);
    if (!node.attributes.isEmpty()) {
        QJsonObject attributes;
        for (auto it = node.attributes.begin(); it != node.attributes.end(); ++it)
            attributes.insert(it.key(), it.value());
        json.insert(QStringLiteral("attributes"), attributes);
    }
    if (!node.states.isEmpty())
        json.insert(QStringLiteral("states"), QJsonArray::fromStringList(node.states));
    if (!node.children.isEmpty()) {
        QJsonArray children;
        for (const AccessibleNode &child : node.children)
            children.append(nodeToJson(child));
        json.insert(QStringLiteral("children"), children);
    }
    return json;
}

inline AccessibleNode nodeFromJson(const QJsonObject &json)
{
    AccessibleNode node;
    node.role = json.value(QStringLiteral("role")).toString();
    node.path = json.value(QStringLiteral("path")).toString();
    node.name = json.value(QStringLiteral("name")).toString();
    node.text = json.value(QStringLiteral("text")).toString();
    const QJsonObject attributes = json.value(QStringLiteral("attributes")).toObject();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        node.attributes.insert(it.key(), it.value().toString());
    for (const QJsonValue state : json.value(QStringLiteral("states")).toArray())
        node.states << state.toString();
    for (const QJsonValue child : json.value(QStringLiteral("children")).toArray())
        node.children << nodeFromJson(child.toObject());
    return node;
}

} // namespace vocalia::test
