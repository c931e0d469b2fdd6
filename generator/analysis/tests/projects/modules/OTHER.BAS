Attribute VB_Name = "OTHER"
Option Explicit
Public Function 金額_TERM() As Integer
End Function
Public Function 受注_TERM() As Integer
End Function
Public Function Kingaku_TERM() As Integer
End Function
