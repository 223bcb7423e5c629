/*
 * Binds option fields to controls. Each binding holds read and write closures for one control and
 * is indexed by field, and also by control when the control notifies changes. A control's change
 * signal reaches ControlChanged, which writes the field. The options' Changed signal reaches
 * FieldChanged, which writes every control bound to that field and lets a control that refused the
 * value push its own value back. Bind picks the closures by control kind: a tab widget keeps its
 * page by objectName, a tree its top-level index, anything else a Qt property found by name.
 */
#include "ui/options/OptionBinder.h"

#include "options/Options.h"

#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

namespace av {

namespace {

// Qt property names that stand for a stored property, tried in order.
QStringList QtNamesOf(const QString& property) {
    if (property == u"Checked")
        return {QStringLiteral("checked")};
    if (property == u"ItemIndex" || property == u"ItemIndexSave")
        return {QStringLiteral("ItemIndex"), QStringLiteral("currentIndex")};
    if (property == u"Value" || property == u"Position")
        return {QStringLiteral("value")};
    if (property == u"Text")
        return {QStringLiteral("Text"), QStringLiteral("text")};
    // Names with no mapping are tried exactly as given.
    return {property};
}

QMetaProperty FindProperty(const QObject* control, const QString& property) {
    const QMetaObject* meta = control->metaObject();
    for (const QString& name : QtNamesOf(property)) {
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // indexOfProperty returns -1 when the name is absent, and the next candidate is then
        // tried.
        if (index >= 0)
            return meta->property(index);
    }
    // An invalid QMetaProperty tells Bind that the control has no matching property.
    return {};
}

} // namespace

TOptionBinder::TOptionBinder(TOptions& options, QObject* parent)
    : QObject(parent), FOptions(options) {
    connect(&FOptions, &TOptions::Changed, this, &TOptionBinder::FieldChanged);
}

bool TOptionBinder::Bind(const QString& field, QObject* control, const QString& property) {
    const QString name = TOptions::FieldOf(field);
    // FieldOf gives an empty name for an unknown field, and then nothing is bound.
    if (name.isEmpty() || !control)
        return false;
    TBinding binding{name, control, {}, {}};

    if (auto* tabs = qobject_cast<QTabWidget*>(control); tabs && property == u"ActivePage") {
        // A page is kept by its objectName.
        binding.Read = [tabs] {
            return QVariant(tabs->currentWidget() ? tabs->currentWidget()->objectName()
                                                  : QString());
        };
        binding.Write = [tabs](const QVariant& value) {
            // If no page has the stored name, the current page stays, and the read-back in
            // FieldChanged then stores that page instead.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->objectName() == value.toString())
                    tabs->setCurrentIndex(i);
        };
        Add(std::move(binding), QMetaMethod::fromSignal(&QTabWidget::currentChanged));
        return true;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        // A tree keeps the position of its selected top-level node.
        binding.Read = [tree] { return QVariant(tree->indexOfTopLevelItem(tree->currentItem())); };
        binding.Write = [tree](const QVariant& value) {
            // topLevelItem returns null when the position is out of range, so a bad stored
            // position leaves the selection as it is.
            if (QTreeWidgetItem* item = tree->topLevelItem(value.toInt()))
                tree->setCurrentItem(item);
        };
        Add(std::move(binding), QMetaMethod::fromSignal(&QTreeWidget::currentItemChanged));
        return true;
    }

    const QMetaProperty qtProperty = FindProperty(control, property);
    // A property without a notify signal could never report a user change, so it falls through to
    // the one-way binding below.
    if (qtProperty.isValid() && qtProperty.hasNotifySignal()) {
        binding.Read = [control, qtProperty] { return qtProperty.read(control); };
        binding.Write = [control, qtProperty](const QVariant& value) {
            // A filled list refuses an index past its end instead of losing its selection,
            // so a damaged stored index leaves the default.
            if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->count() > 0) {
                const int index = value.toInt();
                if (index < 0 || index >= combo->count())
                    return;
            }
            qtProperty.write(control, value);
        };
        Add(std::move(binding), qtProperty.notifySignal());
        return true;
    }
    // No notifying property (yet): the field is shown, the control cannot report back.
    const QByteArray qtName =
        qtProperty.isValid() ? QByteArray(qtProperty.name()) : property.toLatin1();
    binding.Write = [control, qtName](const QVariant& value) {
        control->setProperty(qtName.constData(), value);
    };
    Add(std::move(binding), QMetaMethod());
    // The binding is kept even though false is returned, so the control still receives the field's
    // value.
    return false;
}

QStringList TOptionBinder::BindAll(QObject* root, const QStringList& skip) {
    QStringList missing;
    QSet<QString> bound;
    for (const TOptionProperty& property : TOptions::Properties()) {
        if (skip.contains(property.Field) || skip.contains(property.Name()))
            continue;
        // The root itself counts as the control when its own objectName matches.
        QObject* control = root->objectName() == property.Control
                               ? root
                               : root->findChild<QObject*>(property.Control);
        if (!control) {
            missing.append(property.Name());
            continue;
        }
        // "LengthBox" has two keys for one field: one binding is enough.
        if (!bound.contains(property.Field)) {
            bound.insert(property.Field);
            Bind(property.Field, control, property.Property);
        }
    }
    return missing;
}

void TOptionBinder::Add(TBinding binding, const QMetaMethod& signal) {
    QObject* control = binding.Control;
    // Each control is connected only once; a second field on the same control only adds its name
    // to FByControl, and ControlChanged writes both.
    if (signal.isValid() && !FByControl.contains(control)) {
        // The slot is looked up once, and every instance can reuse it because they all share one
        // meta-object.
        static const QMetaMethod slot =
            metaObject()->method(metaObject()->indexOfSlot("ControlChanged()"));
        connect(control, signal, this, slot);
    }
    if (signal.isValid())
        FByControl[control].append(binding.Field);
    const QString field = binding.Field;
    FByField[field].append(std::move(binding));
    // Running FieldChanged here synchronises every binding of the field, not only the new one.
    FieldChanged(field);
}

void TOptionBinder::ControlChanged() {
    // sender() tells which control fired. Several fields may be bound to it, and each field is
    // written from this control's binding only.
    QObject* control = sender();
    for (const QString& field : FByControl.value(control))
        for (const TBinding& binding : FByField.value(field))
            if (binding.Control == control && binding.Read)
                FOptions.SetValue(field, binding.Read());
}

void TOptionBinder::FieldChanged(const QString& field) {
    // A copy of the list is walked because writing a control runs its own handlers, which may add
    // bindings and change FByField during the loop.
    const QList<TBinding> bindings = FByField.value(field);
    for (const TBinding& binding : bindings) {
        // The QPointer becomes null once the control is destroyed; such bindings stay in the list
        // but are skipped.
        if (!binding.Control)
            continue;
        binding.Write(FOptions.Value(field));
        // A control that cannot show the value (an index past its list, a number out of its
        // range, an unknown page) keeps its own; the field follows the control.
        if (binding.Read) {
            QVariant shown = binding.Read();
            // Converting gives the shown value the field's type so the comparison is fair. For
            // example, a combo with 3 items and stored index 7 refuses the write and keeps index
            // 1; it reads back 1, so the field becomes 1.
            if (shown.convert(TOptions::TypeOf(field)) && shown != FOptions.Value(field))
                FOptions.SetValue(field, shown);
        }
    }
}

} // namespace av
