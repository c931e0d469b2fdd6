Attribute VB_Name = "SECOND01"
Option Explicit
