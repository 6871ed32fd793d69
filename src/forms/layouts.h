#pragma once
// The stored layouts of form classes, filed by class name. The unit of a form class enters its
// layout when the program starts; Application->CreateForm reads it into each new form of that
// class.

#include <QString>

#include <functional>
#include <typeinfo>

class TForm;

// Reads a layout into a form: the form's settings, its components with theirs and their event
// bindings, the references between them. Each setting takes effect as it is read; the form and
// its components are loading meanwhile.
using TLayoutReader = std::function<void(TForm& form)>;

// The name of a form class as its layout is filed under it: its C++ name, namespaces included.
QString FormClassName(const std::type_info& type);

// Files `read` as the stored layout of the class named `className`, replacing one filed before.
// It may be called before main runs.
void RegisterLayout(const QString& className, TLayoutReader read);

// The same for the class T, whose reader takes the form as a T.
template <class T>
void RegisterLayout(void (*read)(T& form)) {
  RegisterLayout(FormClassName(typeid(T)), [read](TForm& form) { read(static_cast<T&>(form)); });
}

// Reads the layout filed for `className` into a new form: the form begins loading, the layout is
// read, then EndLoading (each component completes its loading, the create event, the native
// window). A class with no layout filed raises an Exception.
void ReadStoredLayout(TForm& form, const QString& className);

template <class T>
void ReadStoredLayout(T& form) {
  ReadStoredLayout(form, FormClassName(typeid(T)));
}
