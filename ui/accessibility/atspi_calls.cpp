// The calls Qt's AT-SPI adaptor serves, each with the arguments it reads, and the check of a call against them.
#include "ui/accessibility/atspi_calls.h"

#include <QDBusMessage>
#include <QLatin1StringView>
#include <QString>
#include <QVariant>

#include <span>

namespace {

using namespace Qt::StringLiterals;

// Checks a D-Bus call against constant tables before it may reach Qt's adaptor: the interface is
// looked up first, then the member in that interface's own table, then the call's signature is
// compared with the one listed. The outcome is an error to send back, or nothing when the call may
// go on. Calls of the Properties interface take a path of their own, as they name the interface
// and property they mean in their arguments. The tables hold no changing state, so the check
// depends on the message alone.
enum class Access { Method, Read, ReadWrite };

// A method with the arguments the adaptor reads, or a property, which it serves as the method "Get" or "Set"
// followed by the property's name, whether asked through org.freedesktop.DBus.Properties or directly.
struct Member {
    QLatin1StringView name;
    Access access;
    // D-Bus type codes, one after another: "iiu" is two signed 32-bit integers and an unsigned
    // one. It stays empty for a property, whose calls are checked by the signature of Get or Set,
    // or must carry no arguments when asked directly.
    QLatin1StringView signature = {};
};

// Leaving the signature out means that the method takes no arguments, not that they go unchecked.
constexpr Member method(QLatin1StringView name, QLatin1StringView signature = {})
{
    return {name, Access::Method, signature};
}

// Read-only unless the table says otherwise, so a property forgotten as writable has its Set
// refused rather than passed on.
constexpr Member property(QLatin1StringView name, Access access = Access::Read)
{
    return {name, access};
}

// Read from Qt's src/gui/accessible/linux/atspiadaptor.cpp, the handler of each interface: what it compares the
// member with, and which message.arguments() it reads.
constexpr Member accessible[] = {
    property("Name"_L1),
    property("Description"_L1),
    property("Parent"_L1),
    property("ChildCount"_L1),
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    property("HelpText"_L1),
    property("AccessibleId"_L1),
#endif
    method("GetChildAtIndex"_L1, "i"_L1),
    method("GetChildren"_L1),
    method("GetIndexInParent"_L1),
    method("GetRelationSet"_L1),
    method("GetRole"_L1),
    method("GetRoleName"_L1),
    method("GetLocalizedRoleName"_L1),
    method("GetState"_L1),
    method("GetAttributes"_L1),
    method("GetApplication"_L1),
    method("GetInterfaces"_L1),
};

constexpr Member application[] = {
    property("ToolkitName"_L1),
    property("Version"_L1),
    property("Id"_L1, Access::ReadWrite),
    method("GetLocale"_L1, "u"_L1),
};

constexpr Member component[] = {
    method("Contains"_L1, "iiu"_L1),
    method("GetAccessibleAtPoint"_L1, "iiu"_L1),
    method("GetExtents"_L1, "u"_L1),
    method("GetPosition"_L1, "u"_L1),
    method("GetSize"_L1),
    method("GetLayer"_L1),
    method("GetMDIZOrder"_L1),
    method("GrabFocus"_L1),
    method("GetAlpha"_L1),
    method("SetExtents"_L1, "iiiiu"_L1),
    method("SetPosition"_L1, "iiu"_L1),
    method("SetSize"_L1, "ii"_L1),
};

constexpr Member action[] = {
    property("NActions"_L1),      method("GetDescription"_L1, "i"_L1),
    method("GetName"_L1, "i"_L1), method("GetKeyBinding"_L1, "i"_L1),
    method("GetActions"_L1),      method("DoAction"_L1, "i"_L1),
};

// Member names are unique only within one interface: GetAttributes takes an offset here but
// nothing in the accessible table, so a member must be looked up in the table of the interface
// called.
constexpr Member text[] = {
    property("CharacterCount"_L1),
    property("CaretOffset"_L1),
    method("AddSelection"_L1, "ii"_L1),
    method("GetAttributeRun"_L1, "ib"_L1),
    method("GetAttributeValue"_L1, "is"_L1),
    method("GetAttributes"_L1, "i"_L1),
    method("GetBoundedRanges"_L1, "iiiiuuu"_L1),
    method("GetCharacterAtOffset"_L1, "i"_L1),
    method("GetCharacterExtents"_L1, "iu"_L1),
    method("GetDefaultAttributeSet"_L1),
    method("GetDefaultAttributes"_L1),
    method("GetNSelections"_L1),
    method("GetOffsetAtPoint"_L1, "iiu"_L1),
    method("GetRangeExtents"_L1, "iiu"_L1),
    method("GetSelection"_L1, "i"_L1),
    method("GetText"_L1, "ii"_L1),
    method("GetTextAfterOffset"_L1, "iu"_L1),
    method("GetTextAtOffset"_L1, "iu"_L1),
    method("GetTextBeforeOffset"_L1, "iu"_L1),
    method("RemoveSelection"_L1, "i"_L1),
    method("SetCaretOffset"_L1, "i"_L1),
    method("SetSelection"_L1, "iii"_L1),
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    method("GetStringAtOffset"_L1, "iu"_L1),
    method("ScrollSubstringTo"_L1, "iiu"_L1),
#endif
};

// The filter in accessibility_bus.cpp reads the arguments of InsertText and PasteText by position
// once a call has passed this check, so these signatures must stay in step with what it reads.
constexpr Member editableText[] = {
    method("SetTextContents"_L1, "s"_L1), method("InsertText"_L1, "isi"_L1), method("CopyText"_L1, "ii"_L1),
    method("CutText"_L1, "ii"_L1),        method("DeleteText"_L1, "ii"_L1),  method("PasteText"_L1, "i"_L1),
};

// The adaptor takes the new value as the third argument, as Properties.Set carries it, also from the method
// SetCurrentValue that its introspection lists with the value alone: so only the property is served.
constexpr Member value[] = {
    property("MinimumValue"_L1),
    property("MaximumValue"_L1),
    property("MinimumIncrement"_L1),
    property("CurrentValue"_L1, Access::ReadWrite),
};

constexpr Member table[] = {
    property("NRows"_L1),
    property("NColumns"_L1),
    property("Caption"_L1),
    property("Summary"_L1),
    property("NSelectedRows"_L1),
    property("NSelectedColumns"_L1),
    method("GetAccessibleAt"_L1, "ii"_L1),
    method("GetIndexAt"_L1, "ii"_L1),
    method("GetRowAtIndex"_L1, "i"_L1),
    method("GetColumnAtIndex"_L1, "i"_L1),
    method("GetRowDescription"_L1, "i"_L1),
    method("GetColumnDescription"_L1, "i"_L1),
    method("GetRowExtentAt"_L1, "ii"_L1),
    method("GetColumnExtentAt"_L1, "ii"_L1),
    method("GetRowHeader"_L1, "i"_L1),
    method("GetColumnHeader"_L1, "i"_L1),
    method("GetSelectedRows"_L1),
    method("GetSelectedColumns"_L1),
    method("IsRowSelected"_L1, "i"_L1),
    method("IsColumnSelected"_L1, "i"_L1),
    method("IsSelected"_L1, "ii"_L1),
    method("AddRowSelection"_L1, "i"_L1),
    method("AddColumnSelection"_L1, "i"_L1),
    method("RemoveRowSelection"_L1, "i"_L1),
    method("RemoveColumnSelection"_L1, "i"_L1),
    method("GetRowColumnExtentsAtIndex"_L1, "i"_L1),
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// With a Qt before 6.8 this table and its entry in the interfaces are both left out, so a call to
// the interface is refused as unknown.
constexpr Member selection[] = {
    property("NSelectedChildren"_L1),     method("GetSelectedChild"_L1, "i"_L1),
    method("SelectChild"_L1, "i"_L1),     method("DeselectSelectedChild"_L1, "i"_L1),
    method("IsChildSelected"_L1, "i"_L1), method("SelectAll"_L1),
    method("ClearSelection"_L1),          method("DeselectChild"_L1, "i"_L1),
};

constexpr Member tableCell[] = {
    property("ColumnSpan"_L1),      property("Position"_L1),       property("RowSpan"_L1),
    property("Table"_L1),           method("GetRowColumnSpan"_L1), method("GetColumnHeaderCells"_L1),
    method("GetRowHeaderCells"_L1),
};
#endif

struct Interface {
    QLatin1StringView name;
    // A view of one of the arrays above, which differ in length. They are constants that last as
    // long as the program, so the view stays valid.
    std::span<const Member> members;
};

// An interface without an entry here is refused whole, so a new table has no effect until it is
// listed.
constexpr Interface interfaces[] = {
    {"org.a11y.atspi.Accessible"_L1, accessible},
    {"org.a11y.atspi.Component"_L1, component},
    {"org.a11y.atspi.Text"_L1, text},
    {"org.a11y.atspi.Action"_L1, action},
    {"org.a11y.atspi.EditableText"_L1, editableText},
    {"org.a11y.atspi.Application"_L1, application},
    {"org.a11y.atspi.Value"_L1, value},
    {"org.a11y.atspi.Table"_L1, table},
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    {"org.a11y.atspi.Selection"_L1, selection},
    {"org.a11y.atspi.TableCell"_L1, tableCell},
#endif
};

// GetAll is refused even when well formed, but is listed so that its arguments are checked first:
// a wrong signature gets InvalidArgs, a right one NotSupported.
constexpr Member propertyCalls[] = {method("Get"_L1, "ss"_L1), method("Set"_L1, "ssv"_L1), method("GetAll"_L1, "s"_L1)};
// Kept apart from the interfaces above, so a Get that names the Properties interface itself finds
// no property there.
constexpr Interface properties{"org.freedesktop.DBus.Properties"_L1, propertyCalls};

// The name must match exactly, case included. An empty one matches nothing, so a call that names
// no interface ends as an unknown interface in refusedCall.
const Interface *findInterface(QStringView name)
{
    for (const Interface &interface : interfaces) {
        if (name == interface.name) {
            return &interface;
        }
    }
    return nullptr;
}

// Finds methods and properties alike, so the caller must look at the access of what it gets before
// treating it as either.
const Member *findMember(const Interface &interface, QStringView name)
{
    for (const Member &member : interface.members) {
        if (name == member.name) {
            return &member;
        }
    }
    return nullptr;
}

// Names the expected signature in the error, as in "GetText takes (ii)", or "()" where no
// arguments are wanted.
QDBusError takes(QStringView name, QLatin1StringView signature)
{
    return {QDBusError::InvalidArgs, u"%1 takes (%2)"_s.arg(name, signature)};
}

std::optional<QDBusError> refusedPropertyCall(const QDBusMessage &message)
{
    const QString &member = message.member();
    const Member *call = findMember(properties, member);
    if (call == nullptr) {
        return QDBusError(QDBusError::UnknownMethod, u"No method %1 of the properties here"_s.arg(member));
    }
    const QLatin1StringView signature = call->signature;
    // Must come before the arguments are read by position below: a match proves that there are two
    // strings for Get and a variant after them for Set.
    if (message.signature() != signature) {
        return takes(member, signature);
    }
    // The adaptor reads the property's name from the second argument of every Properties call, which GetAll has
    // not; a tool reads the properties one at a time.
    if (member == u"GetAll") {
        return QDBusError(QDBusError::NotSupported, u"Properties are read one at a time, with Get"_s);
    }
    const QVariantList arguments = message.arguments();
    const QString interfaceName = arguments[0].toString();
    const QString name = arguments[1].toString();
    const Interface *interface = findInterface(interfaceName);
    const Member *property = interface ? findMember(*interface, name) : nullptr;
    // An unknown interface, an unknown property and a method's name all get the same error: a Get
    // of "GetRole" finds a member, but not one that can be read as a property.
    if (!property || property->access == Access::Method) {
        return QDBusError(QDBusError::UnknownProperty, u"No property %1 of %2 here"_s.arg(name, interfaceName));
    }
    // Only Get and Set come this far. Of all the properties listed, the application's Id and the
    // value's CurrentValue alone pass as writable.
    if (member == u"Set" && property->access != Access::ReadWrite) {
        return QDBusError(QDBusError::PropertyReadOnly, u"%1 is read-only"_s.arg(name));
    }
    return std::nullopt;
}

} // namespace

std::optional<QDBusError> refusedCall(const QDBusMessage &message)
{
    // Must come before the lookup below, which does not know the Properties interface and would
    // refuse each of its calls.
    if (message.interface() == u"org.freedesktop.DBus.Properties") {
        return refusedPropertyCall(message);
    }
    const Interface *interface = findInterface(message.interface());
    if (!interface) {
        return QDBusError(QDBusError::UnknownInterface, u"No interface %1 here"_s.arg(message.interface()));
    }
    const QString &name = message.member();
    if (const Member *member = findMember(*interface, name); member && member->access == Access::Method) {
        // The signatures must be equal, so a call with too many arguments is refused just as one
        // with too few or with other types.
        return message.signature() == member->signature ? std::nullopt : std::optional(takes(name, member->signature));
    }
    // The direct form of reading a property: "GetChildCount" loses its first three letters and is
    // found as ChildCount. Methods are tried first, so the action interface's GetName is taken as
    // the method it is. Setting has no such form here: "SetCurrentValue" falls through to the
    // unknown method.
    if (name.startsWith(u"Get")) {
        const Member *property = findMember(*interface, QStringView(name).sliced(3));
        // Without the test of access, "GetGetRole" would find the method GetRole and pass as a
        // property.
        if (property && property->access != Access::Method) {
            return message.signature().isEmpty() ? std::nullopt : std::optional(takes(name, {}));
        }
    }
    return QDBusError(QDBusError::UnknownMethod, u"No method %1 of %2 here"_s.arg(name, message.interface()));
}
