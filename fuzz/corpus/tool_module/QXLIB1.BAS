Attribute VB_Name = "QXLIB1"
Option Explicit
REM the runtime's common routines
'Common Library 1 V5.49
Public Function QX_Common() As Integer
End Function
