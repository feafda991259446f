// Base of every process-wide single object: the constructor publishes the object through its
// class's instance pointer and the destructor withdraws it. The owner creates and deletes it.
#pragma once

template <typename T>
class Singleton {
 public:
  // The pointer is kept as the base and turned into the class only once the object is whole.
  static T* GetInstance() { return static_cast<T*>(s_pInstance); }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() { s_pInstance = this; }
  virtual ~Singleton() {
    if (s_pInstance == this) s_pInstance = nullptr;
  }

 private:
  static inline Singleton* s_pInstance = nullptr;
};
