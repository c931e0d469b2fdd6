Attribute VB_Name = "EMPTYFST"

Option Explicit
Public Function Kingaku_CHECK() As Integer
End Function
