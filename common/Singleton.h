// Base of every process-wide single object: the constructor publishes the object through its
// class's instance pointer and the destructor withdraws it. The owner creates and deletes it.
#pragma once

template <typename T>
class Singleton {
 public:
  static T* GetInstance() { return s_pInstance; }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() { s_pInstance = static_cast<T*>(this); }
  virtual ~Singleton() {
    if (s_pInstance == static_cast<T*>(this)) s_pInstance = nullptr;
  }

 private:
  static inline T* s_pInstance = nullptr;
};
