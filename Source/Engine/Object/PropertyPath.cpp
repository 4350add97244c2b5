#include "Object/PropertyPath.h"

#include "Core/NameSuggest.h"

#include <algorithm>
#include <cctype>

namespace
{
struct FStep
{
    std::string Name;
    bool bIndexed = false;
    int64 Index = 0;
};

std::string Suggest(const std::string& Word, const std::vector<std::string>& Candidates)
{
    const auto Near = NearestName(Word, Candidates);
    return Near ? " (did you mean \"" + *Near + "\"?)" : std::string();
}

// No property path of the game comes near this; a longer one is shown cut in its message.
constexpr size_t MaxPathLength = 256;

std::string TooLong(const std::string& Path)
{
    return "a property path of " + std::to_string(Path.size()) + " characters (\"" + Path.substr(0, 48) +
           "...\"); no property path is longer than " + std::to_string(MaxPathLength);
}

// "Name" or "Name[Index]", joined by dots.
std::string ParsePath(const std::string& Path, std::vector<FStep>& Out)
{
    if (Path.size() > MaxPathLength)
    {
        return TooLong(Path);
    }
    size_t I = 0;
    while (true)
    {
        FStep Step;
        while (I < Path.size() && (std::isalnum(static_cast<unsigned char>(Path[I])) || Path[I] == '_'))
        {
            Step.Name += Path[I++];
        }
        if (Step.Name.empty())
        {
            return "expected a property name at character " + std::to_string(I + 1) + " of \"" + Path + "\"";
        }
        if (I < Path.size() && Path[I] == '[')
        {
            const size_t Close = Path.find(']', I);
            const std::string Digits = Close == std::string::npos ? "" : Path.substr(I + 1, Close - I - 1);
            if (Digits.empty() || Digits.size() > 9 ||
                !std::all_of(Digits.begin(), Digits.end(), [](unsigned char C) { return std::isdigit(C); }))
            {
                return "expected a whole number index in [...] after " + Step.Name + " in \"" + Path + "\"";
            }
            Step.bIndexed = true;
            Step.Index = std::stoll(Digits);
            I = Close + 1;
        }
        Out.push_back(std::move(Step));
        if (I == Path.size())
        {
            return {};
        }
        if (Path[I] != '.')
        {
            return "unexpected \"" + std::string(1, Path[I]) + "\" at character " + std::to_string(I + 1) +
                   " of \"" + Path + "\"";
        }
        ++I;
    }
}

template <class T> T Narrower(T A, T B)
{
    return static_cast<uint8>(A) < static_cast<uint8>(B) ? A : B;
}

std::vector<std::string> PropertyNames(const UClass* Class)
{
    std::vector<std::string> Out;
    for (const FProperty* P : Class->AllProperties())
    {
        Out.push_back(P->Name);
    }
    return Out;
}

std::string NameList(const std::vector<std::string>& Names)
{
    std::string Out;
    for (const std::string& N : Names)
    {
        Out += (Out.empty() ? "" : ", ") + N;
    }
    return Out;
}

std::string FieldList(const FStruct& S)
{
    std::string Out;
    for (const FStructField& F : S.Fields)
    {
        Out += (Out.empty() ? "" : ", ") + F.Name;
    }
    return Out.empty() ? "(none)" : Out;
}

// Where a walk stands between steps: the class (and object, when walking one) whose property comes
// next, or the struct value (and its storage) whose field comes next, and the target so far.
struct FWalk
{
    const UClass* Class = nullptr;
    UObject* Obj = nullptr;          // null on a class walk: nothing is bound
    const FStruct* Struct = nullptr; // set while inside a struct value
    void* Data = nullptr;            // its storage, when walking an object
    std::string Place;               // the steps walked so far, as written
    FPathTarget T;
    FPathSetter* Record = nullptr; // given the steps taken, when resolving a setter
};

// What a step did: the walk goes on to the next step, or the target (or its error) is final.
enum class EStep
{
    Next,
    Done,
};

EStep Fail(FWalk& W, std::string Error)
{
    W.T.Error = std::move(Error);
    return EStep::Done;
}

// ----- messages -----

std::string NoFieldText(const std::string& Owner, const FStruct& Struct, const std::string& Name)
{
    std::vector<std::string> Names;
    for (const FStructField& Each : Struct.Fields)
    {
        Names.push_back(Each.Name);
    }
    return Owner + " (" + Struct.Name + ") has no field " + Name + Suggest(Name, Names) +
           "; its fields are " + FieldList(Struct);
}

std::string NoPropertyText(const UClass* Class, const std::string& Name, bool bInSubobject)
{
    std::string Text =
        "no property named " + Name + " on " + Class->GetName() + Suggest(Name, PropertyNames(Class));
    // Inside a sub-object the names are the component's, which a designer rarely knows.
    if (bInSubobject)
    {
        Text += "; its properties are " + NameList(PropertyNames(Class));
    }
    return Text;
}

std::string NotAnArrayText(const std::string& Place, const std::string& TypeName)
{
    return Place + " is a " + TypeName + ", not an array";
}

std::string NoFieldsText(const std::string& Place, const std::string& TypeName)
{
    return Place + " is a " + TypeName + "; it has no fields";
}

std::string OutOfRangeText(const std::string& Place, const FStep& Step, int32 ArrayDim)
{
    return Place + "[" + std::to_string(Step.Index) + "] is out of range: " + Step.Name + " has " +
           std::to_string(ArrayDim) + " elements (0 to " + std::to_string(ArrayDim - 1) + ")";
}

std::string WholeArrayText(const std::string& Place, const FStep& Step, int32 ArrayDim)
{
    return Place + " is an array of " + std::to_string(ArrayDim) + "; name an element, as in " + Step.Name +
           "[0]";
}

// ----- access -----

// A struct field is as open as its property and its own access both allow.
void NarrowAccess(FPathTarget& T, EEditAccess Edit, EScriptAccess Script)
{
    T.Edit = Narrower(T.Edit, Edit);
    T.Script = Narrower(T.Script, Script);
}

// A sub-object's properties keep their own access, as far as the reference shows them.
void OpenForSubobject(FPathTarget& T)
{
    T.Edit = T.Edit == EEditAccess::None ? EEditAccess::None : EEditAccess::Anywhere;
    T.Script = T.Script == EScriptAccess::None ? EScriptAccess::None : EScriptAccess::ReadWrite;
}

// ----- steps -----

// A field of the struct value the walk stands in: always the last step, since no field is a struct.
EStep FieldStep(FWalk& W, const FStep& Step, const std::string& Owner, bool bLast)
{
    const FStructField* F = W.Struct->FindField(Step.Name);
    if (!F)
    {
        return Fail(W, NoFieldText(Owner, *W.Struct, Step.Name));
    }
    if (Step.bIndexed)
    {
        return Fail(W, NotAnArrayText(W.Place, F->TypeName));
    }
    if (!bLast)
    {
        return Fail(W, NoFieldsText(W.Place, F->TypeName));
    }
    NarrowAccess(W.T, F->Edit, F->Script);
    static_cast<FValueType&>(W.T) = *F;
    if (W.Record)
    {
        W.Record->Field = F;
    }
    W.T.Description = F->Description;
    W.T.bSettable = static_cast<bool>(F->Set);
    if (void* Data = W.Data)
    {
        W.T.Read = [F, Data] { return F->Get(Data); };
        W.T.Write = [F, Data](const FValue& V) { return F->Set(Data, V); };
    }
    return EStep::Done;
}

// An index on the property: only on a fixed array, and within it.
EStep IndexStep(FWalk& W, const FStep& Step, const FProperty& P)
{
    if (!Step.bIndexed)
    {
        return EStep::Next;
    }
    if (P.ArrayDim == 0)
    {
        return Fail(W, NotAnArrayText(W.Place, P.TypeName));
    }
    if (Step.Index >= P.ArrayDim)
    {
        return Fail(W, OutOfRangeText(W.Place, Step, P.ArrayDim));
    }
    W.Place += "[" + std::to_string(Step.Index) + "]";
    return EStep::Next;
}

// A fixed array named without an index: listed as a whole, never set by name, and nothing inside it
// is reached without an element.
EStep WholeArrayStep(FWalk& W, const FStep& Step, const FProperty& P, bool bLast)
{
    if (!bLast)
    {
        return Fail(W, WholeArrayText(W.Place, Step, P.ArrayDim));
    }
    W.T.Type = EPropertyType::Array;
    W.T.TypeName = P.TypeName;
    W.T.bSettable = false;
    return EStep::Done;
}

// A struct value (or element): the walk goes on into its fields, or ends on the whole struct.
EStep StructStep(FWalk& W, const FProperty& P, int32 Index, bool bLast)
{
    W.Struct = P.Struct;
    W.Data = W.Obj && P.ElementAddress ? P.ElementAddress(W.Obj, Index) : nullptr;
    if (W.Record)
    {
        W.Record->Property = &P;
        W.Record->Index = Index;
    }
    if (!bLast)
    {
        return EStep::Next;
    }
    W.T.Type = EPropertyType::Struct;
    W.T.TypeName = P.Struct->Name;
    W.T.Struct = P.Struct;
    W.T.bSettable = false;
    return EStep::Done;
}

// A sub-object reference with more steps after it: the walk goes on in the sub-object's class, and
// on an object only into what that object owns, never another actor it points at.
EStep SubobjectStep(FWalk& W, const FProperty& P, int32 Index)
{
    if (P.Type != EPropertyType::Object || !P.ObjectClass)
    {
        return Fail(W, NoFieldsText(W.Place, P.TypeName));
    }
    UObject* Sub = nullptr;
    if (W.Obj)
    {
        const FValue V = P.ArrayDim > 0 ? P.GetElement(W.Obj, Index) : P.Get(W.Obj);
        UObject* const* Ptr = std::get_if<UObject*>(&V);
        Sub = Ptr ? *Ptr : nullptr;
        if (!Sub)
        {
            return Fail(W, W.Place + " is none on " + W.Obj->GetName());
        }
        if (Sub->GetOuter() != W.Obj)
        {
            return Fail(W, W.Place + " is not a sub-object of " + W.Class->GetName());
        }
    }
    OpenForSubobject(W.T);
    if (W.Record)
    {
        W.Record->Hops.push_back({&P, Index, P.ObjectClass});
    }
    W.Class = Sub ? Sub->GetClass() : P.ObjectClass;
    W.Obj = Sub;
    return EStep::Next;
}

// The value the path ends on, bound to the object's storage when walking one.
EStep ValueStep(FWalk& W, const FProperty& P, int32 Index)
{
    static_cast<FValueType&>(W.T) = P;
    if (W.Record)
    {
        W.Record->Property = &P;
        W.Record->Index = Index;
    }
    UObject* Obj = W.Obj;
    const FProperty* Prop = &P;
    if (P.ArrayDim > 0)
    {
        W.T.bSettable = static_cast<bool>(P.SetElement);
        if (Obj && P.GetElement)
        {
            W.T.Read = [Prop, Obj, Index] { return Prop->GetElement(Obj, Index); };
        }
        if (Obj && P.SetElement)
        {
            W.T.Write = [Prop, Obj, Index](const FValue& V) { return Prop->SetElement(Obj, Index, V); };
        }
        return EStep::Done;
    }
    W.T.bSettable = static_cast<bool>(P.Set);
    if (Obj && P.Get)
    {
        W.T.Read = [Prop, Obj] { return Prop->Get(Obj); };
    }
    if (Obj && P.Set)
    {
        W.T.Write = [Prop, Obj](const FValue& V) { return Prop->Set(Obj, V); };
    }
    return EStep::Done;
}

// A property of the class the walk stands in, then what its kind of value leads to.
EStep PropertyStep(FWalk& W, const FStep& Step, bool bFirst, bool bLast)
{
    const FProperty* P = W.Class->FindProperty(Step.Name);
    if (!P)
    {
        return Fail(W, NoPropertyText(W.Class, Step.Name, !bFirst));
    }
    if (IndexStep(W, Step, *P) == EStep::Done)
    {
        return EStep::Done;
    }
    const int32 Index = static_cast<int32>(Step.Index);
    NarrowAccess(W.T, P->Edit, P->Script);
    W.T.Description = P->Description;
    if (P->ArrayDim > 0 && !Step.bIndexed)
    {
        return WholeArrayStep(W, Step, *P, bLast);
    }
    if (P->Struct)
    {
        return StructStep(W, *P, Index, bLast);
    }
    if (!bLast)
    {
        return SubobjectStep(W, *P, Index);
    }
    return ValueStep(W, *P, Index);
}

// Walks the steps from a class, and from an object when one is given. Obj may be null (a class
// walk); then sub-objects are followed through their declared classes and nothing is bound.
FPathTarget Walk(const UClass* Class, UObject* Obj, const std::string& Path, FPathSetter* Record = nullptr)
{
    FWalk W;
    W.Class = Class;
    W.Obj = Obj;
    W.Record = Record;
    std::vector<FStep> Steps;
    if (std::string Bad = ParsePath(Path, Steps); !Bad.empty())
    {
        W.T.Error = Bad;
        return W.T;
    }
    for (size_t I = 0; I < Steps.size(); ++I)
    {
        const FStep& Step = Steps[I];
        const bool bLast = I + 1 == Steps.size();
        const std::string Owner = W.Place.empty() ? Class->GetName() : W.Place;
        W.Place += (W.Place.empty() ? "" : ".") + Step.Name;
        const EStep Result =
            W.Struct ? FieldStep(W, Step, Owner, bLast) : PropertyStep(W, Step, I == 0, bLast);
        if (Result == EStep::Done)
        {
            return W.T;
        }
    }
    W.T.Error = "empty property path";
    return W.T;
}

bool IsPlainName(const std::string& Path)
{
    return Path.find_first_of(".[") == std::string::npos;
}
} // namespace

FPathSetter FPathSetter::Resolve(const UClass* Class, const std::string& Path)
{
    FPathSetter Setter;
    Setter.Path = Path;
    const FPathTarget T = Walk(Class, nullptr, Path, &Setter);
    if (!T.Ok())
    {
        Setter.Error = T.Error;
    }
    else if (!T.bSettable || T.Struct || !Setter.Property)
    {
        Setter.Error = Path + " (" + T.TypeName + ") cannot be set by name";
    }
    return Setter;
}

std::string FPathSetter::Set(UObject* Obj, const FValue& Value) const
{
    const auto ByName = [&] { return SetPropertyByPath(Obj, Path, Value, EPropertyWriter::Native); };
    if (!Error.empty())
    {
        return ByName();
    }
    UObject* Target = Obj;
    for (const FHop& Hop : Hops)
    {
        const FValue V = Hop.Property->ArrayDim > 0 ? Hop.Property->GetElement(Target, Hop.Index)
                                                    : Hop.Property->Get(Target);
        UObject* const* Sub = std::get_if<UObject*>(&V);
        if (!Sub || !*Sub || (*Sub)->GetOuter() != Target || (*Sub)->GetClass() != Hop.Declared)
        {
            return ByName();
        }
        Target = *Sub;
    }
    if (Field)
    {
        void* Data = Property->ElementAddress ? Property->ElementAddress(Target, Index) : nullptr;
        return Data ? Field->Set(Data, Value) : ByName();
    }
    if (Property->ArrayDim > 0)
    {
        return Property->SetElement(Target, Index, Value);
    }
    return Property->Set(Target, Value);
}

FPathTarget ResolvePropertyPath(const UClass* Class, const std::string& Path)
{
    return Walk(Class, nullptr, Path);
}

FPathTarget ResolvePropertyPath(const UObject* Obj, const std::string& Path)
{
    return Walk(Obj->GetClass(), const_cast<UObject*>(Obj), Path);
}

std::string CheckWriteAccess(const FPathTarget& T, const std::string& Path, EPropertyWriter Writer)
{
    switch (Writer)
    {
    case EPropertyWriter::Native:
        return {};
    case EPropertyWriter::Defaults:
        return T.Edit == EEditAccess::Anywhere || T.Edit == EEditAccess::DefaultsOnly
                   ? std::string()
                   : Path + " is not editable on class defaults";
    case EPropertyWriter::Instance:
        return T.Edit == EEditAccess::Anywhere ? std::string()
                                               : Path + " is not editable on placed instances";
    case EPropertyWriter::Script:
        return T.Script == EScriptAccess::ReadWrite ? std::string() : Path + " is read-only to scripts";
    }
    return {};
}

std::string CheckReadAccess(const FPathTarget& T, const std::string& Path, EPropertyWriter Reader)
{
    switch (Reader)
    {
    case EPropertyWriter::Native:
        return {};
    case EPropertyWriter::Script:
        return T.Script == EScriptAccess::None ? Path + " is not visible to scripts" : std::string();
    case EPropertyWriter::Defaults:
    case EPropertyWriter::Instance:
        return T.Edit == EEditAccess::None ? Path + " is not shown to designers" : std::string();
    }
    return {};
}

std::string SetPropertyByPath(UObject* Obj, const std::string& Path, const FValue& Value,
                              EPropertyWriter Writer)
{
    if (IsPlainName(Path))
    {
        // The common case, kept free of path parsing: one property by name.
        const FProperty* P = Obj->GetClass()->FindProperty(Path);
        if (!P)
        {
            return Path.size() > MaxPathLength
                       ? TooLong(Path)
                       : "no property named " + Path + Suggest(Path, PropertyNames(Obj->GetClass()));
        }
        FPathTarget Plain;
        Plain.Edit = P->Edit;
        Plain.Script = P->Script;
        if (std::string Refused = CheckWriteAccess(Plain, Path, Writer); !Refused.empty())
        {
            return Refused;
        }
        if (P->Set)
        {
            return P->Set(Obj, Value);
        }
    }
    const FPathTarget T = ResolvePropertyPath(static_cast<const UObject*>(Obj), Path);
    if (!T.Ok())
    {
        return T.Error;
    }
    if (std::string Refused = CheckWriteAccess(T, Path, Writer); !Refused.empty())
    {
        return Refused;
    }
    if (T.Struct)
    {
        return Path + " is a " + T.TypeName + "; set one of its fields, as in " + Path + "." +
               (T.Struct->Fields.empty() ? std::string("Field") : T.Struct->Fields.front().Name);
    }
    if (!T.Write)
    {
        return Path + " (" + T.TypeName + ") cannot be set by name";
    }
    return T.Write(Value);
}

FPathValue GetPropertyByPath(const UObject* Obj, const std::string& Path, EPropertyWriter Reader)
{
    if (IsPlainName(Path) && Reader == EPropertyWriter::Native)
    {
        const FProperty* P = Obj->GetClass()->FindProperty(Path);
        if (P && P->Get)
        {
            return {P->Get(Obj), {}};
        }
    }
    const FPathTarget T = ResolvePropertyPath(Obj, Path);
    if (!T.Ok())
    {
        return {{}, T.Error};
    }
    if (std::string Refused = CheckReadAccess(T, Path, Reader); !Refused.empty())
    {
        return {{}, Refused};
    }
    if (!T.Read)
    {
        return {{}, Path + " (" + T.TypeName + ") cannot be read as one value"};
    }
    return {T.Read(), {}};
}
