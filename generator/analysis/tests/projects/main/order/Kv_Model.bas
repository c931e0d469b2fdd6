Attribute VB_Name = "Kv_Model"
Option Explicit
