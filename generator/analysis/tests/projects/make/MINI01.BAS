Attribute VB_Name = "MINI01"
Option Explicit
