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

// Walks the steps from a class, and from an object when one is given. Obj may be null (a class
// walk); then sub-objects are followed through their declared classes and nothing is bound.
FPathTarget Walk(const UClass* Class, UObject* Obj, const std::string& Path)
{
    FPathTarget T;
    std::vector<FStep> Steps;
    if (std::string Bad = ParsePath(Path, Steps); !Bad.empty())
    {
        T.Error = Bad;
        return T;
    }
    const FStruct* Struct = nullptr; // set while inside a struct value
    void* Data = nullptr;            // its storage, when walking an object
    std::string Place;
    for (size_t I = 0; I < Steps.size(); ++I)
    {
        const FStep& Step = Steps[I];
        const bool bLast = I + 1 == Steps.size();
        const std::string Owner = Place.empty() ? Class->GetName() : Place;
        Place += (Place.empty() ? "" : ".") + Step.Name;
        if (Struct)
        {
            const FStructField* F = Struct->FindField(Step.Name);
            if (!F)
            {
                std::vector<std::string> Names;
                for (const FStructField& Each : Struct->Fields)
                {
                    Names.push_back(Each.Name);
                }
                T.Error = Owner + " (" + Struct->Name + ") has no field " + Step.Name +
                          Suggest(Step.Name, Names) + "; its fields are " + FieldList(*Struct);
                return T;
            }
            if (Step.bIndexed)
            {
                T.Error = Place + " is a " + F->TypeName + ", not an array";
                return T;
            }
            if (!bLast)
            {
                T.Error = Place + " is a " + F->TypeName + "; it has no fields";
                return T;
            }
            T.Edit = Narrower(T.Edit, F->Edit);
            T.Script = Narrower(T.Script, F->Script);
            static_cast<FValueType&>(T) = *F;
            T.Description = F->Description;
            T.bSettable = static_cast<bool>(F->Set);
            if (Data)
            {
                T.Read = [F, Data] { return F->Get(Data); };
                T.Write = [F, Data](const FValue& V) { return F->Set(Data, V); };
            }
            return T;
        }

        const FProperty* P = Class->FindProperty(Step.Name);
        if (!P)
        {
            T.Error = "no property named " + Step.Name + " on " + Class->GetName() +
                      Suggest(Step.Name, PropertyNames(Class));
            // Inside a sub-object the names are the component's, which a designer rarely knows.
            if (I > 0)
            {
                T.Error += "; its properties are " + NameList(PropertyNames(Class));
            }
            return T;
        }
        if (Step.bIndexed && P->ArrayDim == 0)
        {
            T.Error = Place + " is a " + P->TypeName + ", not an array";
            return T;
        }
        if (Step.bIndexed && Step.Index >= P->ArrayDim)
        {
            T.Error = Place + "[" + std::to_string(Step.Index) + "] is out of range: " + Step.Name + " has " +
                      std::to_string(P->ArrayDim) + " elements (0 to " + std::to_string(P->ArrayDim - 1) +
                      ")";
            return T;
        }
        if (Step.bIndexed)
        {
            Place += "[" + std::to_string(Step.Index) + "]";
        }
        const int32 Index = static_cast<int32>(Step.Index);
        T.Edit = Narrower(T.Edit, P->Edit);
        T.Script = Narrower(T.Script, P->Script);
        T.Description = P->Description;
        if (P->ArrayDim > 0 && !Step.bIndexed)
        {
            if (!bLast)
            {
                T.Error = Place + " is an array of " + std::to_string(P->ArrayDim) +
                          "; name an element, as in " + Step.Name + "[0]";
                return T;
            }
            // The whole array: listed, not set by name.
            T.Type = EPropertyType::Array;
            T.TypeName = P->TypeName;
            T.bSettable = false;
            return T;
        }
        if (P->Struct)
        {
            Struct = P->Struct;
            Data = Obj && P->ElementAddress ? P->ElementAddress(Obj, Index) : nullptr;
            if (bLast)
            {
                T.Type = EPropertyType::Struct;
                T.TypeName = P->Struct->Name;
                T.Struct = P->Struct;
                T.bSettable = false;
                return T;
            }
            continue;
        }
        if (!bLast)
        {
            if (P->Type != EPropertyType::Object || !P->ObjectClass)
            {
                T.Error = Place + " is a " + P->TypeName + "; it has no fields";
                return T;
            }
            UObject* Sub = nullptr;
            if (Obj)
            {
                const FValue V = P->ArrayDim > 0 ? P->GetElement(Obj, Index) : P->Get(Obj);
                UObject* const* Ptr = std::get_if<UObject*>(&V);
                Sub = Ptr ? *Ptr : nullptr;
                if (!Sub)
                {
                    T.Error = Place + " is none on " + Obj->GetName();
                    return T;
                }
                // Only what the object owns is tuned through it, never another actor it points at.
                if (Sub->GetOuter() != Obj)
                {
                    T.Error = Place + " is not a sub-object of " + Class->GetName();
                    return T;
                }
            }
            // A sub-object's properties keep their own access, as far as the reference shows them.
            T.Edit = T.Edit == EEditAccess::None ? EEditAccess::None : EEditAccess::Anywhere;
            T.Script = T.Script == EScriptAccess::None ? EScriptAccess::None : EScriptAccess::ReadWrite;
            Class = Sub ? Sub->GetClass() : P->ObjectClass;
            Obj = Sub;
            continue;
        }
        static_cast<FValueType&>(T) = *P;
        if (P->ArrayDim > 0)
        {
            T.bSettable = static_cast<bool>(P->SetElement);
            if (Obj && P->GetElement)
            {
                T.Read = [P, Obj, Index] { return P->GetElement(Obj, Index); };
            }
            if (Obj && P->SetElement)
            {
                T.Write = [P, Obj, Index](const FValue& V) { return P->SetElement(Obj, Index, V); };
            }
        }
        else
        {
            T.bSettable = static_cast<bool>(P->Set);
            if (Obj && P->Get)
            {
                T.Read = [P, Obj] { return P->Get(Obj); };
            }
            if (Obj && P->Set)
            {
                T.Write = [P, Obj](const FValue& V) { return P->Set(Obj, V); };
            }
        }
        return T;
    }
    T.Error = "empty property path";
    return T;
}

bool IsPlainName(const std::string& Path)
{
    return Path.find_first_of(".[") == std::string::npos;
}
} // namespace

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
