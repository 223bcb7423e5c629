#pragma once

#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace av {

class TOptions;

// Keeps controls and option fields equal both ways. A control change writes its field; a field
// change writes the control without blocking its signals, so the control's own handlers run as
// if the user had changed it. Both sides ignore equal values, so no change goes round twice.
class TOptionBinder : public QObject {
    Q_OBJECT

public:
    explicit TOptionBinder(TOptions& options, QObject* parent = nullptr);

    // Binds one field to a control. The stored property name ("Checked", "ItemIndex", "Value",
    // "Position", "Text", "ActivePage" ...) is mapped to the control's Qt property; a tree binds
    // the position of its current top-level node. The control takes the field's value at once.
    // False when the control has no such property: it is then bound one way, field to control.
    bool Bind(const QString& field, QObject* control, const QString& property);

    // Binds every persisted property of TOptions to the control of that objectName below root,
    // except the fields listed in skip. Returns the property keys that found no control.
    QStringList BindAll(QObject* root, const QStringList& skip = {});

private Q_SLOTS:
    void ControlChanged();

private:
    struct TBinding {
        QString Field;
        QPointer<QObject> Control;
        std::function<QVariant()> Read;
        std::function<void(const QVariant&)> Write;
    };

    void Add(TBinding binding, const QMetaMethod& signal);
    void FieldChanged(const QString& field);

    TOptions& FOptions;
    QHash<QString, QList<TBinding>> FByField;   // field -> its controls
    QHash<QObject*, QList<QString>> FByControl; // control -> fields it writes
};

} // namespace av
