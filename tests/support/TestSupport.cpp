// Test support: see the headers beside this file.
